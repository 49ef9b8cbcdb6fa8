// NSPasteboard: the general pasteboard.
#include <tqhost/toolkit/NSPasteboard.h>

#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSString.h>
#include "toolkit/ToolkitState.h"

// Keeps a list of declared types, each with at most one string, on one shared pasteboard. A writer
// first declares its types, which empties the board and raises the change count, and then sets
// strings; a string for an undeclared type is refused. Readers look entries up by the text of the
// type and get null until a string has been set.
NSString* const NSStringPboardType = NSString::constantString(L"NSStringPboardType");

NSPasteboard::NSPasteboard() = default;
NSPasteboard::~NSPasteboard() = default;

NSPasteboard* NSPasteboard::generalPasteboard() {
  TqToolkit::State& s = TqToolkit::state();
  if (!s.generalPasteboard) {
    s.generalPasteboard = new NSPasteboard;
    s.generalPasteboard->makeImmortal();
  }
  return s.generalPasteboard;
}

NSInteger NSPasteboard::declareTypes_owner(NSArray* types, NSObject* owner) {
  clearContents();
  owner_ = owner;
  if (!types) return changeCount_;
  for (NSObject* element : *types) {
    auto* type = dynamic_cast<NSString*>(element);
    // Elements that are not strings and repeated types are skipped: A, B, A leaves two entries.
    if (!type || find(type)) continue;
    entries_.push_back(Entry{adopt(alloc<NSString>()->initWithString(type)), nullptr});
  }
  return changeCount_;
}

NSInteger NSPasteboard::clearContents() {
  // Swapped out so that the old strings are released on return, when entries, owner and count are
  // already up to date.
  std::vector<Entry> old;
  old.swap(entries_);
  owner_ = nullptr;
  return ++changeCount_;
}

bool NSPasteboard::setString_forType(NSString* string, NSString* type) {
  if (!string || !type) return false;
  Entry* found = find(type);
  if (!found) return false;
  // A new string, so later changes to a mutable argument do not reach the board.
  found->string = adopt(alloc<NSString>()->initWithString(string));
  return true;
}

NSString* NSPasteboard::stringForType(NSString* type) const {
  const Entry* found = type ? find(type) : nullptr;
  if (!found || !found->string) return nullptr;
  // The extra reference keeps the result usable if the board is cleared soon after.
  return autoreleased(retained(found->string.get()));
}

NSArray* NSPasteboard::types() const {
  NSMutableArray* names = NSMutableArray::array();
  for (const Entry& entry : entries_) names->addObject(entry.type.get());
  return names;
}

NSString* NSPasteboard::availableTypeFromArray(NSArray* types) const {
  if (!types) return nullptr;
  for (NSObject* element : *types) {
    auto* type = dynamic_cast<NSString*>(element);
    // The order of the caller's array decides, not the order of declaration.
    if (type && find(type)) return type;
  }
  return nullptr;
}

const NSPasteboard::Entry* NSPasteboard::find(const NSString* type) const {
  for (const Entry& entry : entries_) {
    if (entry.type->isEqualToString(type)) return &entry;
  }
  return nullptr;
}

NSPasteboard::Entry* NSPasteboard::find(const NSString* type) {
  return const_cast<Entry*>(static_cast<const NSPasteboard*>(this)->find(type));
}
