// NSObject: reference counting, weak links, copying, actions and coding.
#include <tqhost/toolkit/NSObject.h>

#include <cxxabi.h>

#include <cstdlib>
#include <limits>
#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/toolkit/NSActionTable.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/Ref.h>
#include "toolkit/ObservationInfo.h"
#include "toolkit/ToolkitState.h"

// Counts references, records which objects are alive, and gives the default behaviour that
// subclasses override. The last release marks the object as deallocating, clears its weak links
// and observers, and deletes it. Weak links form a doubly linked list whose head is in the object,
// so a link can leave it at once and a dying object can clear them all. Selectors are looked up in
// the table that actions() gives.
void NSWeakLink::attach(NSObject* object) {
  if (object_ == object) return;
  detach();
  if (!object) return;
  object_ = object;
  next_ = object->weakLinks_;
  if (next_) next_->prev_ = this;
  object->weakLinks_ = this;
}

void NSWeakLink::detach() {
  if (!object_) return;
  // A link without a predecessor is the head of the list, so the object's own pointer has to move
  // on instead.
  if (prev_)
    prev_->next_ = next_;
  else
    object_->weakLinks_ = next_;
  if (next_) next_->prev_ = prev_;
  object_ = nullptr;
  prev_ = next_ = nullptr;
}

NSObject::NSObject() {
  TqToolkit::State& s = TqToolkit::state();
  s.live.insert(this);
  ++s.allocated;
}

NSObject::~NSObject() {
  // Repeats the work of prepareForDeallocation for objects destroyed without a last release, and
  // for links attached since then.
  clearWeakLinks();
  observationInfo_.reset();
  if (immortal_) return;
  TqToolkit::State& s = TqToolkit::state();
  if (s.live.erase(this))
    ++s.deallocated;
  else
    ++s.unbalancedDeallocations;
}

void NSObject::makeImmortal() {
  if (immortal_) return;
  immortal_ = true;
  TqToolkit::State& s = TqToolkit::state();
  // Takes back what the constructor counted, so that immortal objects appear in neither the live
  // set nor the totals.
  if (s.live.erase(this)) --s.allocated;
}

NSObject* NSObject::retain() {
  if (!immortal_ && !deallocating_) ++count_;
  return this;
}

void NSObject::release() {
  if (immortal_) return;
  // A release too many is only counted; going on would wrap the count below zero or delete the
  // object a second time.
  if (deallocating_ || count_ == 0) {
    ++TqToolkit::state().overReleases;
    return;
  }
  if (--count_ > 0) return;
  // Set before any cleanup: without it, a retain and release during the cleanup would take the
  // count from 0 to 1 and back, and delete the object again.
  deallocating_ = true;
  // Done while the derived parts still exist, so weak links already read null when the first
  // destructor starts.
  prepareForDeallocation();
  delete this;
}

NSObject* NSObject::autorelease() {
  if (immortal_) return this;
  if (deallocating_ || count_ == 0) {
    ++TqToolkit::state().overReleases;
    return this;
  }
  // The count stays as it is here; the reference given up is the one the pool will release.
  TqToolkit::addToInnermostPool(this);
  return this;
}

NSUInteger NSObject::retainCount() const noexcept {
  return immortal_ ? std::numeric_limits<NSUInteger>::max() : count_;
}

void NSObject::prepareForDeallocation() {
  clearWeakLinks();
  observationInfo_.reset();
}

// Each detach moves the head on to the next link, so the loop ends with an empty list.
void NSObject::clearWeakLinks() {
  while (weakLinks_) weakLinks_->detach();
}

bool NSObject::isEqual(const NSObject* other) const { return other == this; }

// Gives the name of the object's actual class in angle brackets, such as <NSArray>; the raw type
// name stands in when demangling fails.
NSString* NSObject::description() {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return wcharToNSString((L"<" + TqUt::fromUtf8(name) + L">").c_str());
}

NSObject* NSObject::copy() { return copyWithZone(nullptr); }

NSObject* NSObject::mutableCopy() { return mutableCopyWithZone(nullptr); }

// Null says that the class can't be copied; classes that can be copied override this.
NSObject* NSObject::copyWithZone(NSZone*) { return nullptr; }

NSObject* NSObject::mutableCopyWithZone(NSZone*) { return nullptr; }

const NSActionTable& NSObject::actions() const {
  static const NSActionTable* table = new NSActionTable;  // outlives every object
  return *table;
}

bool NSObject::respondsToSelector(SEL selector) const { return actions().find(selector) != nullptr; }

bool NSObject::performSelector_withObject(SEL selector, NSObject* object) {
  const NSActionFunction* action = actions().find(selector);
  if (!action) return false;
  // Keep both alive: an action may drop the last outside reference to either.
  Ref<NSObject> self = holdAlive(this);
  Ref<NSObject> argument = holdAlive(object);
  (*action)(this, object);
  return true;
}

void NSObject::awakeFromNib() {}

NSObject* NSObject::valueForKey(std::wstring_view) { return nullptr; }

void NSObject::setValue_forKey(NSObject*, std::wstring_view) {}

bool NSObject::bind_toObject_withKeyPath_options(std::wstring_view, NSObject*, std::wstring_view, NSObject*) {
  return false;
}

void NSObject::unbind(std::wstring_view) {}
