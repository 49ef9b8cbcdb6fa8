// Ref<T>, an owning reference to a toolkit object, and WeakRef<T>, a reference
// that does not own and becomes null when its object goes.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstddef>
#include <type_traits>
#include <utility>

#include <tqhost/toolkit/NSObject.h>

// Holds one reference: made from a pointer it retains the object, and it
// releases it when it goes. Ref<T>::adopt takes over a reference the caller
// already owns (the result of alloc/init, copy or mutableCopy) without retaining.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  // Retains the object (null holds nothing).
  explicit Ref(T* object) : object_(object) {
    if (object_) object_->retain();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT(google-explicit-constructor)
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& other) noexcept : object_(other.take()) {}  // NOLINT(google-explicit-constructor)
  ~Ref() {
    if (object_) object_->release();
  }

  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes over a reference that the caller owns; null holds nothing.
  static Ref adopt(T* object) {
    Ref r;
    r.object_ = object;
    return r;
  }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // Gives the reference to the caller without releasing it; holds nothing after.
  T* take() noexcept { return std::exchange(object_, nullptr); }
  // Holds `object` (retained) instead; the old object is released last, so
  // resetting to the same object is safe.
  void reset(T* object = nullptr) { Ref(object).swap(*this); }
  void swap(Ref& other) noexcept { std::swap(object_, other.object_); }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.object_ == b.object_; }
  friend bool operator==(const Ref& a, const T* b) noexcept { return a.object_ == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.object_ == nullptr; }

private:
  T* object_ = nullptr;
};

// Ref<T>::adopt with the type deduced.
template <class T>
Ref<T> adopt(T* object) {
  return Ref<T>::adopt(object);
}

// A reference that keeps `object` alive across a call that might drop the last
// other reference to it; null for null or for an object already deallocating.
template <class T>
Ref<T> holdAlive(T* object) {
  return object && !object->isDeallocating() ? Ref<T>(object) : Ref<T>();
}

// Points at an object without owning it. When the object starts deallocating,
// every WeakRef to it becomes null, so it never dangles. Not for objects of
// other threads (the toolkit is main-thread only).
template <class T>
class WeakRef : private NSWeakLink {
public:
  WeakRef() = default;
  WeakRef(T* object) { assign(object); }  // NOLINT(google-explicit-constructor)
  WeakRef(const WeakRef& other) : NSWeakLink() { assign(other.get()); }
  WeakRef& operator=(const WeakRef& other) {
    if (this != &other) assign(other.get());
    return *this;
  }
  WeakRef& operator=(T* object) {
    assign(object);
    return *this;
  }
  ~WeakRef() = default;

  // The object, or null once it has started deallocating.
  T* get() const noexcept { return linked() ? typed_ : nullptr; }
  T* operator->() const noexcept { return get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }

private:
  void assign(T* object) {
    typed_ = object;
    attach(object);
  }

  T* typed_ = nullptr;
};
