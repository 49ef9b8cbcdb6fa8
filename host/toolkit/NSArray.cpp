// NSArray and NSMutableArray.
#include <tqhost/toolkit/NSArray.h>

#include <utility>

// Ordered lists of objects, held by strong references in one vector that the mutable subclass
// edits in place. The class methods give autoreleased arrays, while the copying methods give one
// the caller must release. Null is refused or skipped on the way in, so searches can call isEqual
// on the elements unchecked. A missing element is answered with null or NSNotFound, and an edit
// that can't be made with false.
NSArray::NSArray() = default;
NSArray::~NSArray() = default;

NSArray* NSArray::array() { return autoreleased(alloc<NSArray>()->init()); }

NSArray* NSArray::arrayWithObject(NSObject* object) { return arrayWithObjects({object}); }

NSArray* NSArray::arrayWithObjects(std::initializer_list<NSObject*> objects) {
  NSArray* a = alloc<NSArray>()->init();
  for (NSObject* object : objects) {
    if (object) a->objects_.emplace_back(object);
  }
  return autoreleased(a);
}

NSArray* NSArray::arrayWithArray(const NSArray* other) { return autoreleased(alloc<NSArray>()->initWithArray(other)); }

NSArray* NSArray::init() {
  objects_.clear();
  return this;
}

NSArray* NSArray::initWithArray(const NSArray* other) {
  // A null source leaves the list as it was, which is empty for a new array. The elements are
  // shared with the source, not copied.
  if (other && other != this) objects_ = other->objects_;
  return this;
}

NSObject* NSArray::objectAtIndex(NSUInteger index) const noexcept {
  return index < objects_.size() ? objects_[static_cast<std::size_t>(index)].get() : nullptr;
}

NSObject* NSArray::firstObject() const noexcept { return objects_.empty() ? nullptr : objects_.front().get(); }

NSObject* NSArray::lastObject() const noexcept { return objects_.empty() ? nullptr : objects_.back().get(); }

NSUInteger NSArray::indexOfObject(const NSObject* object) const {
  if (!object) return NSNotFound;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    // Testing the pointer first spares a virtual call when the very object is in the list.
    if (objects_[i].get() == object || objects_[i]->isEqual(object)) return i;
  }
  return NSNotFound;
}

NSUInteger NSArray::indexOfObjectIdenticalTo(const NSObject* object) const noexcept {
  if (!object) return NSNotFound;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].get() == object) return i;
  }
  return NSNotFound;
}

bool NSArray::isEqualToArray(const NSArray* other) const {
  if (!other || other->count() != count()) return false;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    NSObject* a = objects_[i].get();
    NSObject* b = other->objects_[i].get();
    if (a != b && !a->isEqual(b)) return false;
  }
  return true;
}

// A failed cast gives null, which isEqualToArray answers with false. The cast accepts subclasses,
// so a mutable and a plain array with equal elements are equal.
bool NSArray::isEqual(const NSObject* other) const { return isEqualToArray(dynamic_cast<const NSArray*>(other)); }

// The copy has a list of its own, so later edits of a mutable receiver don't show in it.
NSObject* NSArray::copyWithZone(NSZone*) { return alloc<NSArray>()->initWithArray(this); }

NSObject* NSArray::mutableCopyWithZone(NSZone*) {
  NSMutableArray* copy = alloc<NSMutableArray>();
  copy->initWithArray(this);
  return copy;
}

NSMutableArray* NSArray::mutableCopy() { return dynamic_cast<NSMutableArray*>(mutableCopyWithZone(nullptr)); }

NSMutableArray::NSMutableArray() = default;
NSMutableArray::~NSMutableArray() = default;

NSMutableArray* NSMutableArray::array() {
  NSMutableArray* a = alloc<NSMutableArray>();
  a->init();
  return autoreleased(a);
}

NSMutableArray* NSMutableArray::arrayWithArray(const NSArray* other) {
  NSMutableArray* a = alloc<NSMutableArray>();
  a->initWithArray(other);
  return autoreleased(a);
}

bool NSMutableArray::addObject(NSObject* object) {
  if (!object) return false;
  objects_.emplace_back(object);
  return true;
}

void NSMutableArray::addObjectsFromArray(const NSArray* other) {
  if (!other) return;
  // Adding an array to itself needs this copy: a vector can't insert a range of its own elements,
  // since growing it invalidates the iterators being read. [a, b] becomes [a, b, a, b].
  std::vector<Ref<NSObject>> added = other == this ? objects_ : std::vector<Ref<NSObject>>();
  if (other != this) {
    for (NSObject* object : *other) added.emplace_back(object);
  }
  objects_.insert(objects_.end(), added.begin(), added.end());
}

bool NSMutableArray::insertObject_atIndex(NSObject* object, NSUInteger index) {
  // An index equal to the count is allowed and appends: with 3 elements, 0 to 3 are accepted and 4
  // is refused.
  if (!object || index > objects_.size()) return false;
  objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(index), Ref<NSObject>(object));
  return true;
}

bool NSMutableArray::removeObjectAtIndex(NSUInteger index) {
  if (index >= objects_.size()) return false;
  // Release after the array is consistent: the element's dealloc may look at it.
  Ref<NSObject> removed = std::move(objects_[static_cast<std::size_t>(index)]);
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool NSMutableArray::removeLastObject() {
  if (objects_.empty()) return false;
  return removeObjectAtIndex(objects_.size() - 1);
}

// Takes out every occurrence, compared by pointer and not by isEqual, and keeps the order of the
// rest. The references in `removed` are dropped at the return, when objects_ already holds its
// final content.
bool NSMutableArray::removeObjectIdenticalTo(const NSObject* object) {
  std::vector<Ref<NSObject>> removed;
  std::vector<Ref<NSObject>> kept;
  for (Ref<NSObject>& element : objects_) {
    (element.get() == object ? removed : kept).push_back(std::move(element));
  }
  objects_ = std::move(kept);
  return !removed.empty();
}

void NSMutableArray::removeAllObjects() {
  std::vector<Ref<NSObject>> removed;
  // Swapping first means the array is already empty when the elements are released, should a
  // dealloc look at it.
  removed.swap(objects_);
}

bool NSMutableArray::replaceObjectAtIndex_withObject(NSUInteger index, NSObject* object) {
  if (!object || index >= objects_.size()) return false;
  // The old element is held until the return, so it is released with its successor already in
  // place. This also keeps an object alive that replaces itself.
  Ref<NSObject> old = std::move(objects_[static_cast<std::size_t>(index)]);
  objects_[static_cast<std::size_t>(index)] = Ref<NSObject>(object);
  return true;
}
