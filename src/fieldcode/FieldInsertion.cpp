// Replacing a range of a field's character positions with new items.
#include <cwchar>
#include <memory>
#include <new>
#include <utility>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include "fieldcode/TextItem.h"

namespace {

// Deletes the wrappers of a list's field items (wrappers that the list's filler
// made for its caller).
void deleteWrappers(const TqFieldItemArray& items) {
  for (const TqFieldItem* item : items)
    if (item) delete item->field();
}

void addPiece(TqFieldItemArray& items, const wchar_t* text, std::int64_t from, std::int64_t to) {
  appendTextItem(items, text + from, static_cast<std::size_t>(to - from));
}

// Appends a copy of a text or field item; out of memory is thrown.
void addCopy(TqFieldItemArray& items, const TqFieldItem* item) {
  std::unique_ptr<TqFieldItem> copy(item->clone());
  if (!copy) throw std::bad_alloc();
  appendItem(items, std::move(copy));
}

}  // namespace

bool TqField::insertField(const TqFieldItemArray& newItems, std::int32_t start, std::int32_t length) {
  if (newItems.isEmpty()) return false;
  TqFieldItemArray current;
  bool written = false;
  try {
    // Out of memory anywhere leaves the field as it was: the items are read,
    // rebuilt and written whole or not at all.
    if (readSubFields(current)) written = rebuildAndWrite(current, newItems, start, length);
  } catch (...) {
    written = false;
  }
  deleteWrappers(current);
  return written;
}

bool TqField::rebuildAndWrite(const TqFieldItemArray& current, const TqFieldItemArray& newItems, std::int32_t start,
                              std::int32_t length) {
  // Positions are counted in 64 bits, so that start + length cannot overflow. A
  // negative length is an empty range at the start: a range that ended before it
  // began would keep the characters between its end and its start twice.
  const std::int64_t s = start;
  const std::int64_t e = s + (length > 0 ? length : 0);
  // The width of an item: a text's characters, 1 for a field, 0 (left out)
  // for an empty text or an item of another type.
  auto widthOf = [](const TqFieldItem* item) -> std::int64_t {
    if (!item) return 0;
    if (item->type == TqFieldItem::kText) return static_cast<std::int64_t>(std::wcslen(item->text()));
    return item->type == TqFieldItem::kField ? 1 : 0;
  };
  // The new items go right after the item or piece that ends at the start of
  // the range; when none does (the range starts at 0 or past the end), at the
  // beginning. They are put in their place as the list is built, in order, so
  // that nothing already built moves.
  std::int64_t width = 0;
  for (const TqFieldItem* item : current) width += widthOf(item);
  TqFieldItemArray rebuilt;
  auto placeNew = [&rebuilt, &newItems] {
    for (const TqFieldItem* item : newItems)
      if (item && (item->type == TqFieldItem::kText || item->type == TqFieldItem::kField)) addCopy(rebuilt, item);
  };
  if (s <= 0 || s > width) placeNew();
  std::int64_t p = 0;
  for (const TqFieldItem* item : current) {
    const std::int64_t n = widthOf(item);
    if (n == 0) continue;
    const wchar_t* text = item->text();
    const std::int64_t q = p + n;
    if (q <= s) {
      // Ends at or before the range.
      addCopy(rebuilt, item);
      if (q == s) placeNew();
    } else if (q <= e) {
      // Ends inside the range or at its end: only a head before the range stays.
      if (p < s) {
        addPiece(rebuilt, text, 0, s - p);
        placeNew();
      }
    } else if (p >= e) {
      // Lies after the range.
      addCopy(rebuilt, item);
    } else if (p >= s) {
      // Begins inside the range: its tail stays.
      addPiece(rebuilt, text, e - p, n);
    } else {
      // The range lies inside the item: its head and its tail stay.
      addPiece(rebuilt, text, 0, s - p);
      placeNew();
      addPiece(rebuilt, text, e - p, n);
    }
    p = q;
  }
  return setSubFields(rebuilt);
}
