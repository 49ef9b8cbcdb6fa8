// NSCharacterSet and NSMutableCharacterSet.
#include <tqhost/toolkit/NSCharacterSet.h>

#include <tqhost/toolkit/NSString.h>

// Sets of single characters, in which the order and repeats of the source text make no difference.
// The plain class is filled by its factories and can answer a copy with itself; the mutable
// subclass is edited in place and so must make a separate one. Factories give autoreleased sets,
// while copies belong to the caller.
NSCharacterSet::NSCharacterSet() = default;
NSCharacterSet::~NSCharacterSet() = default;

NSCharacterSet* NSCharacterSet::characterSetWithCharactersInString(const NSString* text) {
  // Null text gives an empty set, not null.
  return characterSetWithCharactersInString(text ? text->view() : std::wstring_view());
}

NSCharacterSet* NSCharacterSet::characterSetWithCharactersInString(std::wstring_view text) {
  auto* set = alloc<NSCharacterSet>();
  set->members_.insert(text.begin(), text.end());
  return autoreleased(set);
}

// Only the members count, so a plain and a mutable set with the same characters are equal; null or
// an object of another class gives false.
bool NSCharacterSet::isEqual(const NSObject* other) const {
  const auto* set = dynamic_cast<const NSCharacterSet*>(other);
  return set && set->members_ == members_;
}

NSCharacterSet* NSCharacterSet::makeWithMembers(const std::set<unichar>& members) {
  auto* set = alloc<NSCharacterSet>();
  set->members_ = members;
  return set;
}

// The caller owes one release for this, just as for a new object.
NSObject* NSCharacterSet::copyWithZone(NSZone*) { return retain(); }

NSObject* NSCharacterSet::mutableCopyWithZone(NSZone*) {
  auto* copy = alloc<NSMutableCharacterSet>();
  copy->members_ = members_;
  return copy;
}

NSMutableCharacterSet* NSCharacterSet::mutableCopy() {
  return dynamic_cast<NSMutableCharacterSet*>(mutableCopyWithZone(nullptr));
}

NSMutableCharacterSet::NSMutableCharacterSet() = default;
NSMutableCharacterSet::~NSMutableCharacterSet() = default;

NSMutableCharacterSet* NSMutableCharacterSet::characterSetWithCharactersInString(const NSString* text) {
  return characterSetWithCharactersInString(text ? text->view() : std::wstring_view());
}

NSMutableCharacterSet* NSMutableCharacterSet::characterSetWithCharactersInString(std::wstring_view text) {
  auto* set = alloc<NSMutableCharacterSet>();
  set->addCharactersInString(text);
  return autoreleased(set);
}

void NSMutableCharacterSet::addCharactersInString(const NSString* text) {
  if (text) addCharactersInString(text->view());
}

void NSMutableCharacterSet::removeCharactersInString(const NSString* text) {
  if (text) removeCharactersInString(text->view());
}

// Characters that are not in the set are passed over, so removing one twice does no harm.
void NSMutableCharacterSet::removeCharactersInString(std::wstring_view text) {
  for (unichar c : text) members_.erase(c);
}

// Makes a plain set with its own members; the inherited version would hand out this very object,
// and later edits would show in the "copy".
NSObject* NSMutableCharacterSet::copyWithZone(NSZone*) { return makeWithMembers(members_); }
