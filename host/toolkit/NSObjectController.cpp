// NSController and NSObjectController.
#include <tqhost/toolkit/NSObjectController.h>

// Holds one content object and tells key-value observers when setContent replaces it, so that
// something bound to the controller can reload. Keyed access to content goes through the same
// accessors, and other keys fall to the base class.
NSController::NSController() = default;
NSController::~NSController() = default;

NSObjectController::NSObjectController() = default;
NSObjectController::~NSObjectController() = default;

NSObjectController* NSObjectController::init() { return this; }

// Stores the object without announcing a change, unlike setContent.
NSObjectController* NSObjectController::initWithContent(NSObject* content) {
  content_.reset(content);
  return this;
}

NSObject* NSObjectController::content() const { return content_.get(); }

void NSObjectController::setContent(NSObject* content) {
  willChangeValueForKey(L"content");
  Ref<NSObject> old = std::move(content_);  // goes after the announcement, not before
  content_.reset(content);
  didChangeValueForKey(L"content");
}

NSObject* NSObjectController::valueForKey(std::wstring_view key) {
  if (key == L"content") return content();
  return NSController::valueForKey(key);
}

void NSObjectController::setValue_forKey(NSObject* value, std::wstring_view key) {
  // Keeps keyed writes on the path that notifies observers.
  if (key == L"content") {
    setContent(value);
    return;
  }
  NSController::setValue_forKey(value, key);
}
