// NSObject: the reference-counted root class of the toolkit, with selectors and
// actions, copying, key-value coding and observing, and weak references.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <memory>
#include <string_view>
#include <type_traits>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/KeyValueObserving.h>
#include <tqhost/toolkit/Selector.h>

class NSActionTable;
class NSObject;
class NSString;
// Copying zones are accepted and ignored: every object lives on the heap.
struct NSZone;
struct NSObservationInfo;

// The part of a weak reference that its object knows about: when the object
// starts deallocating it clears every link to it, so a weak reference never
// dangles. Use WeakRef<T> (toolkit/Ref.h) rather than this class.
class TQHOST_API NSWeakLink {
protected:
  NSWeakLink() = default;
  NSWeakLink(const NSWeakLink&) = delete;
  NSWeakLink& operator=(const NSWeakLink&) = delete;
  ~NSWeakLink() { detach(); }

  // Links to `object` (null: links to nothing), dropping any earlier link.
  void attach(NSObject* object);
  void detach();
  NSObject* linked() const noexcept { return object_; }

private:
  friend class NSObject;
  NSObject* object_ = nullptr;
  NSWeakLink* prev_ = nullptr;
  NSWeakLink* next_ = nullptr;
};

// The root class. An object is made with alloc<T>() holding one reference
// (count 1), initialised with an init... method, and lives as long as
// references to it are held: retain adds one, release drops one, and at zero
// the object is deallocated. The destructor is the object's dealloc: a subclass
// frees what it owns in its destructor, and the base classes' destructors run
// after it, as [super dealloc] would. Objects are never made on the stack or
// deleted directly.
//
// An init... method returns the object, or, when it refuses, releases the
// object and returns nil, so that `alloc<T>()->initWith...(...)` never leaks:
//
//   TqThing* TqThing::initWithPointer(Thing* p) {
//     if (!p) { release(); return nullptr; }
//     if (!NSObject::init()) return nullptr;
//     mPtr = p;
//     return this;
//   }
class TQHOST_API NSObject {
public:
  NSObject();
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  // The base initialiser: returns the object.
  NSObject* init() { return this; }

  // Adds a reference and returns the object. No effect on a constant (an
  // immortal object such as NSString::constantString) or on an object that is
  // being deallocated.
  NSObject* retain();
  // Drops a reference; the last one deallocates the object. A release of an
  // object that is already being deallocated is counted as an over-release
  // (TqToolkitTesting) and has no other effect.
  void release();
  // Hands one reference to the innermost autorelease pool, which releases it
  // when it drains (at the end of the current event cycle); returns the object.
  NSObject* autorelease();
  // The number of references held; the largest value for a constant.
  NSUInteger retainCount() const noexcept;
  // True from the moment the last reference went until the object is gone
  // (while its destructor runs).
  bool isDeallocating() const noexcept { return deallocating_; }

  // True when the object is a T or of a class derived from T.
  template <class T>
  bool isKindOfClass() const {
    if constexpr (std::is_base_of_v<T, NSObject>)
      return true;
    else
      return dynamic_cast<const T*>(this) != nullptr;
  }
  // Equality of value; the base class compares identity. Null gives false.
  virtual bool isEqual(const NSObject* other) const;
  // A text naming the object ("<ClassName>" by default), not owned by the caller.
  virtual NSString* description();

  // copyWithZone(nullptr): a new object owned by the caller, or nil when the
  // class does not support copying.
  NSObject* copy();
  // mutableCopyWithZone(nullptr): a new mutable object owned by the caller, or nil.
  NSObject* mutableCopy();
  // What copy calls; a class supports copying by overriding it. The base class
  // returns nil.
  virtual NSObject* copyWithZone(NSZone* zone);
  // What mutableCopy calls; the base class returns nil.
  virtual NSObject* mutableCopyWithZone(NSZone* zone);

  // The table of actions of the object's class (toolkit/NSActionTable.h). A
  // class with actions overrides this and returns its own table, chained to its
  // superclass's table; the base table is empty.
  virtual const NSActionTable& actions() const;
  // True when the object's table of actions has the selector. A null selector gives false.
  bool respondsToSelector(SEL selector) const;
  // Sends an action: calls the member that the object's table gives for the
  // selector, with `object` as its one argument (the sender). False, and
  // nothing done, when the object does not respond to the selector. The object
  // and the argument are kept alive during the call.
  bool performSelector_withObject(SEL selector, NSObject* object);

  // Runs when the object has been made and connected as part of a loaded
  // interface (after every object of it exists). The base version does nothing.
  virtual void awakeFromNib();

  // Key-value coding. Keys are plain names ("content"); key paths with dots are
  // not followed. A class answers its keys by overriding these.
  // The value for a key, not owned by the caller; nil for an unknown key.
  virtual NSObject* valueForKey(std::wstring_view key);
  // Sets the value for a key; an unknown key is ignored.
  virtual void setValue_forKey(NSObject* value, std::wstring_view key);

  // Key-value observing. Observers are not retained: an observer that goes
  // away is dropped from every object it observed, and an observed object that
  // goes away drops its observers, so no pointer dangles either way.
  // Registers `observer` for announcements of `keyPath` on this object; a nil
  // observer or an empty key is ignored. `context` is handed back unchanged.
  void addObserver_forKeyPath_options_context(NSObject* observer, std::wstring_view keyPath, NSUInteger options,
                                              void* context);
  // Removes every registration of `observer` for `keyPath`; false when there was none.
  bool removeObserver_forKeyPath(NSObject* observer, std::wstring_view keyPath);
  // Removes the registrations of `observer` for `keyPath` made with `context`;
  // false when there was none.
  bool removeObserver_forKeyPath_context(NSObject* observer, std::wstring_view keyPath, void* context);
  // Announces that the value of `key` is about to change: observers registered
  // with NSKeyValueObservingOptionPrior are told.
  void willChangeValueForKey(std::wstring_view key);
  // Announces that the value of `key` has changed: every observer of the key is
  // told, in the order of registration. Observers added or removed while the
  // announcement is delivered take effect at once (a removed observer is not told).
  void didChangeValueForKey(std::wstring_view key);
  // What an observer is told. The base version does nothing.
  virtual void observeValueForKeyPath_ofObject_change_context(std::wstring_view keyPath, NSObject* object,
                                                              const KeyValueChange& change, void* context);

  // Bindings: keeps a property (`binding`, such as "value") of this object in
  // step with `keyPath` of `observable`. The base class supports no binding and
  // returns false.
  virtual bool bind_toObject_withKeyPath_options(std::wstring_view binding, NSObject* observable,
                                                 std::wstring_view keyPath, NSObject* options);
  // Ends a binding; no effect when there is none.
  virtual void unbind(std::wstring_view binding);

protected:
  // The object's dealloc: runs when the last reference goes. Weak references
  // to the object are already cleared and its observers dropped.
  virtual ~NSObject();

  // Makes this object a constant: never counted, retained, released or
  // deallocated. Only for process-wide constants that the toolkit keeps.
  void makeImmortal();

private:
  friend class NSWeakLink;

  void prepareForDeallocation();
  void clearWeakLinks();
  void deliverChange(std::wstring_view key, const KeyValueChange& change);

  NSUInteger count_ = 1;
  bool deallocating_ = false;
  bool immortal_ = false;
  NSWeakLink* weakLinks_ = nullptr;
  std::unique_ptr<NSObservationInfo> observationInfo_;
};

// A new object of class T holding one reference, owned by the caller, to be
// initialised with one of its init... methods.
template <class T>
T* alloc() {
  static_assert(std::is_base_of_v<NSObject, T>, "alloc makes toolkit objects");
  return new T();
}

// retain and autorelease that keep the object's static type.
template <class T>
T* retained(T* object) {
  if (object) object->retain();
  return object;
}
template <class T>
T* autoreleased(T* object) {
  if (object) object->autorelease();
  return object;
}
