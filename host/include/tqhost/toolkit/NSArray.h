// NSArray and NSMutableArray: ordered lists of toolkit objects that hold a
// reference to each element.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <initializer_list>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>

class NSMutableArray;

// An immutable array. Elements are never nil. Arrays made by the class methods
// are not owned by the caller (autoreleased); alloc/init arrays are.
class TQHOST_API NSArray : public NSObject {
public:
  NSArray();
  ~NSArray() override;

  // An empty array, not owned by the caller.
  static NSArray* array();
  // An array of one element (nil: empty), not owned by the caller.
  static NSArray* arrayWithObject(NSObject* object);
  // An array of the given elements in order, nil elements left out; not owned by the caller.
  static NSArray* arrayWithObjects(std::initializer_list<NSObject*> objects);
  // An array with the elements of `other` (nil: empty), not owned by the caller.
  static NSArray* arrayWithArray(const NSArray* other);

  // Initialisers of an alloc'd array; each returns the array.
  NSArray* init();
  NSArray* initWithArray(const NSArray* other);  // nil: empty

  NSUInteger count() const noexcept { return objects_.size(); }
  // The element at index; nil when the index lies outside the array.
  NSObject* objectAtIndex(NSUInteger index) const noexcept;
  // The first and last elements; nil for an empty array.
  NSObject* firstObject() const noexcept;
  NSObject* lastObject() const noexcept;
  // The index of the first element equal to `object` (isEqual); NSNotFound when none.
  NSUInteger indexOfObject(const NSObject* object) const;
  // The index of the first element that is `object` itself; NSNotFound when none.
  NSUInteger indexOfObjectIdenticalTo(const NSObject* object) const noexcept;
  // True when some element is equal to `object`.
  bool containsObject(const NSObject* object) const { return indexOfObject(object) != NSNotFound; }
  // Same count and pairwise equal elements; nil gives false.
  bool isEqualToArray(const NSArray* other) const;
  bool isEqual(const NSObject* other) const override;

  // A new immutable array with the same elements, owned by the caller.
  NSObject* copyWithZone(NSZone* zone) override;
  // A new mutable array with the same elements, owned by the caller.
  NSObject* mutableCopyWithZone(NSZone* zone) override;
  NSMutableArray* mutableCopy();

  // Walks the elements in order (range-for). The walk reads the array afresh at
  // each step, so changing the array during a walk never reads past its end.
  class Iterator {
  public:
    struct End {};
    Iterator(const NSArray* array, NSUInteger index) : array_(array), index_(index) {}
    NSObject* operator*() const { return array_->objectAtIndex(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(End) const { return index_ < array_->count(); }

  private:
    const NSArray* array_;
    NSUInteger index_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator::End end() const { return {}; }

protected:
  std::vector<Ref<NSObject>> objects_;
};

// An array that can change. Adding retains the element; removing releases it
// (the element may go at once when the array held its last reference).
class TQHOST_API NSMutableArray : public NSArray {
public:
  NSMutableArray();
  ~NSMutableArray() override;

  // An empty mutable array, not owned by the caller.
  static NSMutableArray* array();
  // A mutable array with the elements of `other` (nil: empty), not owned by the caller.
  static NSMutableArray* arrayWithArray(const NSArray* other);

  // Appends; false and nothing added for nil.
  bool addObject(NSObject* object);
  // Appends every element of `other` in order (nil: nothing).
  void addObjectsFromArray(const NSArray* other);
  // Inserts before the element at index (index = count appends); false and
  // nothing added for nil or an index past the end.
  bool insertObject_atIndex(NSObject* object, NSUInteger index);
  // Removes the element at index; false when the index lies outside the array.
  bool removeObjectAtIndex(NSUInteger index);
  // Removes the last element; false for an empty array.
  bool removeLastObject();
  // Removes every element that is `object` itself; false when there was none.
  bool removeObjectIdenticalTo(const NSObject* object);
  // Removes every element.
  void removeAllObjects();
  // Puts `object` in place of the element at index; false for nil or an index outside the array.
  bool replaceObjectAtIndex_withObject(NSUInteger index, NSObject* object);
};
