// Key-value observing: registrations kept by the observed object, announcements
// delivered to observers that are still alive and still registered.
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>
#include "toolkit/ObservationInfo.h"
#include "toolkit/ToolkitState.h"

// Registrations sit in a list owned by the observed object, made when the first one arrives.
// willChangeValueForKey and didChangeValueForKey both go through deliverChange, which gathers the
// matching registrations, holds their observers, and only then starts calling. Keys are compared
// as whole strings, so a registration for "a.b" hears only an announcement of exactly "a.b". Code
// that changes a value announces before and after the change, and the first announcement reaches
// just the observers that asked for prior notice.
void NSObject::addObserver_forKeyPath_options_context(NSObject* observer, std::wstring_view keyPath, NSUInteger options,
                                                      void* context) {
  if (!observer || keyPath.empty() || deallocating_ || observer->isDeallocating()) return;
  if (!observationInfo_) observationInfo_ = std::make_unique<NSObservationInfo>();
  observationInfo_->pruneDeadObservers();
  NSObservationInfo::Entry entry;
  // The id tells this registration from a later one with the same observer and key, so a delivery
  // under way can't mistake one for the other.
  entry.id = TqToolkit::state().nextObservationId++;
  entry.key.assign(keyPath);
  entry.observer = observer;
  entry.options = options;
  entry.context = context;
  // Equal entries are not merged: registering twice gives two calls per change, and a single
  // removal takes both out.
  observationInfo_->entries.push_back(entry);
  if (options & NSKeyValueObservingOptionInitial) {
    // The observer's first call may drop the last outside reference to either object, so both are
    // held until it returns.
    Ref<NSObject> self = holdAlive(this);
    Ref<NSObject> keep = holdAlive(observer);
    KeyValueChange change;
    change.isInitial = true;
    observer->observeValueForKeyPath_ofObject_change_context(keyPath, this, change, context);
  }
}

bool NSObject::removeObserver_forKeyPath(NSObject* observer, std::wstring_view keyPath) {
  if (!observationInfo_ || !observer) return false;
  auto removed = std::erase_if(observationInfo_->entries, [&](const NSObservationInfo::Entry& e) {
    return e.observer.get() == observer && e.key == keyPath;
  });
  return removed > 0;
}

bool NSObject::removeObserver_forKeyPath_context(NSObject* observer, std::wstring_view keyPath, void* context) {
  if (!observationInfo_ || !observer) return false;
  auto removed = std::erase_if(observationInfo_->entries, [&](const NSObservationInfo::Entry& e) {
    return e.observer.get() == observer && e.key == keyPath && e.context == context;
  });
  return removed > 0;
}

void NSObject::willChangeValueForKey(std::wstring_view key) {
  KeyValueChange change;
  change.isPrior = true;
  deliverChange(key, change);
}

void NSObject::didChangeValueForKey(std::wstring_view key) { deliverChange(key, KeyValueChange{}); }

void NSObject::deliverChange(std::wstring_view key, const KeyValueChange& change) {
  if (!observationInfo_ || deallocating_) return;
  struct Target {
    std::uint64_t id;
    Ref<NSObject> observer;
    void* context;
  };
  // Take the list first: observers may register or remove others while told.
  std::vector<Target> targets;
  for (const NSObservationInfo::Entry& e : observationInfo_->entries) {
    if (e.key != key || !e.observer) continue;
    // Only the announcement before a change is filtered by options; the one after it goes to every
    // live observer of the key.
    if (change.isPrior && !(e.options & NSKeyValueObservingOptionPrior)) continue;
    Ref<NSObject> observer = holdAlive(e.observer.get());
    if (observer) targets.push_back(Target{e.id, observer, e.context});
  }
  if (targets.empty()) return;
  Ref<NSObject> self = holdAlive(this);
  const std::wstring keyCopy(key);  // the caller's text may belong to an observer
  for (const Target& t : targets) {
    // An observer called earlier in this loop may have removed this registration; the lookup by id
    // skips it then.
    if (deallocating_ || !observationInfo_ || !observationInfo_->has(t.id)) continue;
    t.observer->observeValueForKeyPath_ofObject_change_context(keyCopy, this, change, t.context);
  }
}

void NSObject::observeValueForKeyPath_ofObject_change_context(std::wstring_view, NSObject*, const KeyValueChange&,
                                                              void*) {}
