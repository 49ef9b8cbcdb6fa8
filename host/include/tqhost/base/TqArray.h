// TqArray: the host's growable contiguous array with a logical length and a growth step.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// Elements are kept in order; insertion at an index moves the later elements up.
// Storage grows by at least the growth step, and by half its size when that is
// more, so that appending stays amortised constant for long arrays.
template <class T>
class TqArray {
public:
  explicit TqArray(int physicalLength = 0, int growLength = 8) : growLength_(growLength > 0 ? growLength : 8) {
    if (physicalLength > 0) items_.reserve(static_cast<std::size_t>(physicalLength));
  }

  int length() const noexcept { return static_cast<int>(items_.size()); }
  int logicalLength() const noexcept { return length(); }
  int physicalLength() const noexcept { return static_cast<int>(items_.capacity()); }
  int growLength() const noexcept { return growLength_; }
  void setGrowLength(int growLength) noexcept {
    if (growLength > 0) growLength_ = growLength;
  }
  bool isEmpty() const noexcept { return items_.empty(); }

  T& at(int index) { return items_.at(static_cast<std::size_t>(index)); }
  const T& at(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  T& operator[](int index) { return at(index); }
  const T& operator[](int index) const { return at(index); }
  T* asArrayPtr() noexcept { return items_.data(); }
  const T* asArrayPtr() const noexcept { return items_.data(); }

  // Appends and returns the new element's index.
  int append(const T& value) {
    reserveFor(items_.size() + 1);
    items_.push_back(value);
    return length() - 1;
  }
  // Inserts at index (0 to length); the later elements move up. Any other index changes nothing.
  bool insertAt(int index, const T& value) {
    if (index < 0 || index > length()) return false;
    reserveFor(items_.size() + 1);
    // Append, then rotate into place (vector::insert trips a false array-bounds
    // warning of g++ 12 at -O3).
    items_.push_back(value);
    std::rotate(items_.begin() + index, items_.end() - 1, items_.end());
    return true;
  }
  // Removes the element at index; the later ones move down. Any other index changes nothing.
  bool removeAt(int index) {
    if (index < 0 || index >= length()) return false;
    items_.erase(items_.begin() + index);
    return true;
  }
  // The index of the first element equal to value, or -1.
  int find(const T& value) const {
    auto it = std::find(items_.begin(), items_.end(), value);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  bool contains(const T& value) const { return find(value) >= 0; }
  // Sets the logical length; new elements are value-initialised. Storage is kept.
  void setLogicalLength(int length) {
    if (length < 0) length = 0;
    reserveFor(static_cast<std::size_t>(length));
    items_.resize(static_cast<std::size_t>(length));
  }
  void removeAll() noexcept { items_.clear(); }
  // Exchanges the elements (and storage) of the two arrays.
  void swap(TqArray& other) noexcept {
    items_.swap(other.items_);
    std::swap(growLength_, other.growLength_);
  }

  auto begin() noexcept { return items_.begin(); }
  auto end() noexcept { return items_.end(); }
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

private:
  void reserveFor(std::size_t needed) {
    if (needed <= items_.capacity()) return;
    std::size_t grown =
        items_.capacity() + std::max<std::size_t>(static_cast<std::size_t>(growLength_), items_.capacity() / 2);
    items_.reserve(std::max(needed, grown));
  }

  std::vector<T> items_;
  int growLength_;
};
