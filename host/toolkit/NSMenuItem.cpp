// NSMenuItem.
#include <tqhost/toolkit/NSMenuItem.h>

#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSString.h>

namespace {

// An immutable copy of `text`, empty for nil, owned by the caller.
NSString* copiedOrEmpty(NSString* text) {
  // Callers adopt either result in the same way: a release does nothing to an immortal constant,
  // so it needs no retain here.
  if (!text) return NSString::constantString(L"");
  return alloc<NSString>()->initWithString(text);
}

}  // namespace

NSMenuItem::NSMenuItem() : title_(NSString::constantString(L"")), keyEquivalent_(NSString::constantString(L"")) {}

NSMenuItem::~NSMenuItem() = default;

NSMenuItem* NSMenuItem::separatorItem() {
  auto* item = alloc<NSMenuItem>();
  item->separator_ = true;
  return autoreleased(item);
}

// Null texts become empty strings, which lets NSMenu compare titles without a check for null.
NSMenuItem* NSMenuItem::initWithTitle_action_keyEquivalent(NSString* title, SEL action, NSString* keyEquivalent) {
  title_ = adopt(copiedOrEmpty(title));
  keyEquivalent_ = adopt(copiedOrEmpty(keyEquivalent));
  action_ = action;
  return this;
}

// The copy is made before the old title is let go, so passing the item's own title works.
void NSMenuItem::setTitle(NSString* title) { title_ = adopt(copiedOrEmpty(title)); }
