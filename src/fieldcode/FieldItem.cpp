// Field items and their list.
#include <tqfdui/fieldcode/FieldItem.h>

#include "fieldcode/ItemMemory.h"
#include "fieldcode/TextItem.h"

#include <cstdint>
#include <cwchar>
#include <memory>
#include <new>

namespace {

// Makes, copies and frees field items, and runs the list that owns them. A text's characters lie
// either in an array of their own or right behind the item in its block, and the destructor tells
// the two apart by address. An item enters a list through a unique_ptr that lets go only once the
// list has taken the pointer, so a failed append frees it. The addItem and insertAt overloads that
// take an item store a clone, never the caller's object.
wchar_t* copyText(const wchar_t* text, std::size_t length) {
  auto* copy = new wchar_t[length + 1];
  if (length > 0) std::wmemcpy(copy, text, length);
  copy[length] = L'\0';
  return copy;
}

}  // namespace

TqFieldItem::TqFieldItem(const wchar_t* text)
    : data(copyText(text ? text : L"", text ? std::wcslen(text) : 0)), type(kText) {}

void* TqFieldItem::operator new(std::size_t size) { return TqItemMemory::allocate(TqItemMemory::Kind::kItems, size); }

void TqFieldItem::operator delete(void* block) noexcept { TqItemMemory::release(block); }

// The item and its characters are one block: the characters follow the item.
TqFieldItem* newTextItem(const wchar_t* text, std::size_t length) {
  if (!text) length = 0;
  // Keeps the size sum below from wrapping round to a small block; the last -1 leaves room for the
  // terminator.
  if (length > (SIZE_MAX - sizeof(TqFieldItem)) / sizeof(wchar_t) - 1) throw std::bad_alloc();
  // A plain new expression would reserve the item alone. For "ab" the block holds the item plus
  // three wchar_t: two characters and the terminator.
  void* block = TqFieldItem::operator new(sizeof(TqFieldItem) + (length + 1) * sizeof(wchar_t));
  auto* item = ::new (block) TqFieldItem();
  auto* chars = reinterpret_cast<wchar_t*>(item + 1);
  if (length > 0) std::wmemcpy(chars, text, length);
  chars[length] = L'\0';
  item->data = chars;
  return item;
}

void appendTextItem(TqFieldItemArray& items, const wchar_t* text, std::size_t length) {
  appendItem(items, std::unique_ptr<TqFieldItem>(newTextItem(text, length)));
}

void appendItem(TqFieldItemArray& items, std::unique_ptr<TqFieldItem> item) {
  items.append(item.get());
  static_cast<void>(item.release());  // the list's now
}

TqFieldItem::~TqFieldItem() {
  // A text that follows the item in its block goes with the block.
  if (type == kText && data != static_cast<void*>(this + 1)) delete[] static_cast<wchar_t*>(data);
}

TqFieldItem* TqFieldItem::clone() const {
  try {
    if (type == kText) {
      const wchar_t* chars = text();
      return newTextItem(chars, std::wcslen(chars));
    }
    // The new item points to the same wrapper, which is not copied; the destructor frees only
    // texts, so neither item deletes it.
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
  // An index equal to length() is accepted and inserts at the end.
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
  // The items go before the length shrinks, while they can still be reached: with five items and
  // index 2, items 2, 3 and 4 are deleted and two remain.
  for (std::int32_t i = index; i < length(); ++i) delete (*this)[i];
  setLogicalLength(index);
}

void TqFieldItemArray::clear() {
  for (TqFieldItem* item : *this) delete item;
  removeAll();
}
