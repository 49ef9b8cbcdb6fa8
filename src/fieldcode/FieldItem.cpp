// Field items and their list.
#include <tqfdui/fieldcode/FieldItem.h>

#include "fieldcode/TextItem.h"

#include <cwchar>

namespace {

// Copies exactly length characters and adds the terminator itself, so the source may go on past
// that point. The buffer comes from new[], which the delete[] in the item's destructor relies on.
wchar_t* copyText(const wchar_t* text, std::size_t length) {
  auto* copy = new wchar_t[length + 1];
  if (length > 0) std::wmemcpy(copy, text, length);
  copy[length] = L'\0';
  return copy;
}

}  // namespace

TqFieldItem::TqFieldItem(const wchar_t* text)
    : data(copyText(text ? text : L"", text ? std::wcslen(text) : 0)), type(kText) {}

TqFieldItem* newTextItem(const wchar_t* text, std::size_t length) {
  auto* item = new TqFieldItem;
  item->data = copyText(text ? text : L"", text ? length : 0);
  return item;
}

// Only a text is freed here. A field item leaves its wrapper alone, so whoever made the wrapper
// must delete it.
TqFieldItem::~TqFieldItem() {
  if (type == kText) delete[] static_cast<wchar_t*>(data);
}

// An item that is neither text nor field gives null, which insertAt takes as nothing to insert.
TqFieldItem* TqFieldItem::clone() const {
  if (type == kText) return new TqFieldItem(text());
  if (type == kField) return new TqFieldItem(field());
  return nullptr;
}

TqFieldItemArray::~TqFieldItemArray() { clear(); }

void TqFieldItemArray::addItem(const wchar_t* text) { append(new TqFieldItem(text)); }

void TqFieldItemArray::addItem(const TqFieldItem* item) {
  if (!item) return;
  if (item->type == TqFieldItem::kText) {
    addItem(item->text());
  } else if (item->type == TqFieldItem::kField) {
    append(new TqFieldItem(item->field()));
  }
}

void TqFieldItemArray::insertAt(std::int32_t index, const TqFieldItem* item) {
  // An index equal to length() is allowed and puts the copy at the end.
  if (!item || index < 0 || index > length()) return;
  TqFieldItem* copy = item->clone();
  if (!copy) return;
  Base::insertAt(index, copy);
}

void TqFieldItemArray::clear() {
  for (TqFieldItem* item : *this) delete item;
  removeAll();
}
