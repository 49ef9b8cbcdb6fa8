// CStdContainer: the host's ordered list of values (a list of texts, mostly).
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

// Wraps a std::vector behind int sizes and indexes; element access is bounds-checked, and the
// iterators are the vector's own, so adding values can invalidate them.
template <class T>
class CStdContainer {
public:
  CStdContainer() = default;
  CStdContainer(std::initializer_list<T> items) : items_(items) {}

  int GetSize() const noexcept { return static_cast<int>(items_.size()); }
  int GetCount() const noexcept { return GetSize(); }
  bool IsEmpty() const noexcept { return items_.empty(); }
  // Appends a value and returns its index.
  int Add(T value) {
    // The parameter is already a separate value, so adding an element of this same list survives a
    // reallocation.
    items_.push_back(std::move(value));
    return static_cast<int>(items_.size()) - 1;
  }
  // An index outside the list throws std::out_of_range; -1 does too, because the cast turns it
  // into a huge size.
  const T& GetAt(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  T& GetAt(int index) { return items_.at(static_cast<std::size_t>(index)); }
  const T& operator[](int index) const { return GetAt(index); }
  T& operator[](int index) { return GetAt(index); }
  void RemoveAll() noexcept { items_.clear(); }

  auto begin() noexcept { return items_.begin(); }
  auto end() noexcept { return items_.end(); }
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

private:
  std::vector<T> items_;
};
