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
  TqFieldItemArray rebuilt;
  std::int64_t p = 0;
  std::int32_t j = 0;
  for (const TqFieldItem* item : current) {
    if (!item) continue;
    std::int64_t n = 0;
    const wchar_t* text = nullptr;
    if (item->type == TqFieldItem::kText) {
      text = item->text();
      n = static_cast<std::int64_t>(std::wcslen(text));
      if (n == 0) continue;  // an empty text takes no position and is left out
    } else if (item->type == TqFieldItem::kField) {
      n = 1;
    } else {
      continue;
    }
    const std::int64_t q = p + n;
    if (q <= s) {
      // Ends at or before the range.
      addCopy(rebuilt, item);
      if (q == s) j = rebuilt.length();
    } else if (q <= e) {
      // Ends inside the range or at its end: only a head before the range stays.
      if (p < s) {
        addPiece(rebuilt, text, 0, s - p);
        j = rebuilt.length();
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
      j = rebuilt.length();
      addPiece(rebuilt, text, e - p, n);
    }
    p = q;
  }

  // Each insertion is checked: insertAt says nothing when memory runs out.
  for (std::int32_t i = newItems.length() - 1; i >= 0; --i) {
    const std::int32_t before = rebuilt.length();
    rebuilt.insertAt(j, newItems[i]);
    if (newItems[i] && (newItems[i]->type == TqFieldItem::kText || newItems[i]->type == TqFieldItem::kField) &&
        rebuilt.length() == before)
      return false;
  }
  return setSubFields(rebuilt);
}
