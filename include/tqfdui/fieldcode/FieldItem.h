// Field items: the runs of text and the sub-fields that make up a field's text, and their list.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstddef>
#include <cstdint>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/TqArray.h>

class TqField;

// One item of a field's text: a run of text (type 0) or a sub-field (type 1).
// A text item owns its text, a wide text allocated as an array of characters,
// and frees it when it is destroyed. A field item refers to the wrapper of its
// sub-field, which it never owns. An item of any other type counts as absent.
class TQFD_API TqFieldItem {
public:
  enum Type : std::int32_t { kText = 0, kField = 1 };

  // A text item without a text; it counts as an empty text.
  TqFieldItem() = default;
  // A text item holding its own copy of text (all its characters and the
  // terminating null); a null text gives an empty text.
  explicit TqFieldItem(const wchar_t* text);
  // A field item referring to the wrapper (which may be null), not owning it.
  explicit TqFieldItem(TqField* field) : data(field), type(kField) {}
  TqFieldItem(const TqFieldItem&) = delete;
  TqFieldItem& operator=(const TqFieldItem&) = delete;
  // Frees the text of a text item; a wrapper is left alone.
  ~TqFieldItem();

  // Items live in the library's store of small blocks, which keeps the items
  // of one code together in memory and in order.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

  // A new item: a text item with its own copy of the text, or a field item
  // referring to the same wrapper; null for an item of any other type, and
  // when memory runs out.
  TqFieldItem* clone() const;

  // The text of a text item ("" when it has none); null for any other type.
  const wchar_t* text() const {
    if (type != kText) return nullptr;
    return data ? static_cast<const wchar_t*>(data) : L"";
  }
  // The wrapper of a field item; null for any other type.
  TqField* field() const { return type == kField ? static_cast<TqField*>(data) : nullptr; }

  // The item's text (wchar_t array, owned) or wrapper (TqField, not owned).
  void* data = nullptr;
  std::int32_t type = kText;
};

// An ordered list of items. It owns its item records (and so their texts), but
// never a wrapper. Callers use its length, element access and append of a
// ready-made item pointer (which becomes the list's) besides what follows.
class TQFD_API TqFieldItemArray : private TqArray<TqFieldItem*> {
public:
  using Base = TqArray<TqFieldItem*>;
  using Base::append;
  using Base::at;
  using Base::begin;
  using Base::end;
  using Base::growLength;
  using Base::isEmpty;
  using Base::length;
  using Base::logicalLength;
  using Base::operator[];
  using Base::physicalLength;

  // An empty list with growth step 8.
  TqFieldItemArray() : Base(0, 8) {}
  TqFieldItemArray(const TqFieldItemArray&) = delete;
  TqFieldItemArray& operator=(const TqFieldItemArray&) = delete;
  // Deletes every item, then releases the storage.
  ~TqFieldItemArray();

  // Appends a new text item copying text; a null text appends an empty text item.
  // Out of memory appends nothing.
  void addItem(const wchar_t* text);
  // Appends a copy of item: a text item with its own text, a field item referring
  // to the same wrapper. A null item, or one of another type, appends nothing;
  // so does out of memory. The argument stays the caller's.
  void addItem(const TqFieldItem* item);
  // When 0 <= index <= length, inserts the item's clone at index and the later
  // items move up; any other index, a null item or one of another type changes
  // nothing (nothing is copied), and so does out of memory.
  void insertAt(std::int32_t index, const TqFieldItem* item);
  // Deletes every item record (and so its text), skipping null slots; the length
  // becomes 0 and the storage stays allocated.
  void clear();
  // Deletes the item records from index on (wrappers are left alone); the
  // items before it stay. An index outside the list changes nothing.
  void removeFrom(std::int32_t index) noexcept;
  // Exchanges the items of the two lists.
  void swap(TqFieldItemArray& other) noexcept { Base::swap(other); }
};
