// Field items and their list.
#include <tqfdui/fieldcode/FieldItem.h>

#include "fieldcode/TextItem.h"

#include <cwchar>
#include <memory>

namespace {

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
  auto item = std::make_unique<TqFieldItem>();
  item->data = copyText(text ? text : L"", text ? length : 0);
  return item.release();
}

void appendTextItem(TqFieldItemArray& items, const wchar_t* text, std::size_t length) {
  appendItem(items, std::unique_ptr<TqFieldItem>(newTextItem(text, length)));
}

void appendItem(TqFieldItemArray& items, std::unique_ptr<TqFieldItem> item) {
  items.append(item.get());
  static_cast<void>(item.release());  // the list's now
}

TqFieldItem::~TqFieldItem() {
  if (type == kText) delete[] static_cast<wchar_t*>(data);
}

TqFieldItem* TqFieldItem::clone() const {
  try {
    if (type == kText) return new TqFieldItem(text());
    if (type == kField) return new TqFieldItem(field());
  } catch (...) {
    // Out of memory: no copy.
  }
  return nullptr;
}

TqFieldItemArray::~TqFieldItemArray() { clear(); }

void TqFieldItemArray::addItem(const wchar_t* text) {
  try {
    appendItem(*this, std::make_unique<TqFieldItem>(text));
  } catch (...) {
    // Out of memory: nothing is appended.
  }
}

void TqFieldItemArray::addItem(const TqFieldItem* item) {
  if (!item || (item->type != TqFieldItem::kText && item->type != TqFieldItem::kField)) return;
  std::unique_ptr<TqFieldItem> copy(item->clone());
  if (!copy) return;
  try {
    appendItem(*this, std::move(copy));
  } catch (...) {
    // Out of memory: nothing is appended.
  }
}

void TqFieldItemArray::insertAt(std::int32_t index, const TqFieldItem* item) {
  if (!item || index < 0 || index > length()) return;
  std::unique_ptr<TqFieldItem> copy(item->clone());
  if (!copy) return;
  try {
    Base::insertAt(index, copy.get());
    static_cast<void>(copy.release());
  } catch (...) {
    // Out of memory: nothing is inserted.
  }
}

void TqFieldItemArray::removeFrom(std::int32_t index) noexcept {
  if (index < 0 || index >= length()) return;
  for (std::int32_t i = index; i < length(); ++i) delete (*this)[i];
  setLogicalLength(index);
}

void TqFieldItemArray::clear() {
  for (TqFieldItem* item : *this) delete item;
  removeAll();
}
