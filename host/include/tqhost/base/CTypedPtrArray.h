// CTypedPtrArray: the host's ordered array of record pointers, used to hand lists to callers.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// An ordered array of pointers of type TYPE (a pointer type). It never owns the
// records it points to: whoever filled it decides who deletes them.
template <class TYPE>
class CTypedPtrArray {
public:
  CTypedPtrArray() = default;

  int GetSize() const noexcept { return static_cast<int>(items_.size()); }
  int GetCount() const noexcept { return GetSize(); }
  bool IsEmpty() const noexcept { return items_.empty(); }
  // Appends a pointer and returns its index.
  int Add(TYPE item) {
    items_.push_back(item);
    return static_cast<int>(items_.size()) - 1;
  }
  // The pointer at index, or null when the index lies outside the array.
  TYPE GetAt(int index) const noexcept {
    return index >= 0 && static_cast<std::size_t>(index) < items_.size() ? items_[static_cast<std::size_t>(index)]
                                                                         : nullptr;
  }
  TYPE operator[](int index) const noexcept { return GetAt(index); }
  // Replaces the pointer at index; an index outside the array changes nothing.
  void SetAt(int index, TYPE item) noexcept {
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) items_[static_cast<std::size_t>(index)] = item;
  }
  // Inserts at index (0 to size); any other index changes nothing.
  void InsertAt(int index, TYPE item) {
    if (index < 0 || static_cast<std::size_t>(index) > items_.size()) return;
    items_.push_back(item);
    std::rotate(items_.begin() + index, items_.end() - 1, items_.end());
  }
  // Removes the entry at index; the later ones move up. Any other index changes nothing.
  void RemoveAt(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) items_.erase(items_.begin() + index);
  }
  void RemoveAll() noexcept { items_.clear(); }

  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

private:
  std::vector<TYPE> items_;
};
