// NSCharacterSet and NSMutableCharacterSet: sets of characters, such as the
// characters that end a token in a token field.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <set>
#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>

class NSMutableCharacterSet;
class NSString;

// An immutable set of characters. Sets made by the class methods are not owned
// by the caller (autoreleased).
class TQHOST_API NSCharacterSet : public NSObject {
public:
  NSCharacterSet();
  ~NSCharacterSet() override;

  // The set of the characters of `text` (nil: the empty set), not owned by the caller.
  static NSCharacterSet* characterSetWithCharactersInString(const NSString* text);
  static NSCharacterSet* characterSetWithCharactersInString(std::wstring_view text);

  // True when the character is in the set.
  bool characterIsMember(unichar character) const { return members_.count(character) != 0; }
  // The members in ascending order of their codes.
  std::wstring members() const { return std::wstring(members_.begin(), members_.end()); }
  // True for a character set with the same members.
  bool isEqual(const NSObject* other) const override;

  // A set does not change, so its copy is the set itself, retained.
  NSObject* copyWithZone(NSZone* zone) override;
  // A new mutable set with the same members, owned by the caller.
  NSObject* mutableCopyWithZone(NSZone* zone) override;
  NSMutableCharacterSet* mutableCopy();

protected:
  // A new immutable set with these members, owned by the caller.
  static NSCharacterSet* makeWithMembers(const std::set<unichar>& members);

  std::set<unichar> members_;
};

// A set of characters that can change.
class TQHOST_API NSMutableCharacterSet : public NSCharacterSet {
public:
  NSMutableCharacterSet();
  ~NSMutableCharacterSet() override;

  // A mutable set of the characters of `text` (nil: empty), not owned by the caller.
  static NSMutableCharacterSet* characterSetWithCharactersInString(const NSString* text);
  static NSMutableCharacterSet* characterSetWithCharactersInString(std::wstring_view text);

  // Adds the characters of `text`; nil adds nothing.
  void addCharactersInString(const NSString* text);
  void addCharactersInString(std::wstring_view text) { members_.insert(text.begin(), text.end()); }
  // Removes the characters of `text`; characters that are not members and nil are ignored.
  void removeCharactersInString(const NSString* text);
  void removeCharactersInString(std::wstring_view text);

  // A new immutable set with the same members, owned by the caller.
  NSObject* copyWithZone(NSZone* zone) override;
};
