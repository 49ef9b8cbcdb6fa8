// NSString and NSMutableString: the toolkit's reference-counted wide texts.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>

class NSMutableString;

// An immutable text of 32-bit characters. Strings made by the class methods
// below are not owned by the caller (autoreleased); alloc/init strings are.
class TQHOST_API NSString : public NSObject {
public:
  NSString();
  ~NSString() override;

  // An empty string, not owned by the caller.
  static NSString* string();
  // A string with the characters of `text`; nil gives an empty string. Not owned by the caller.
  static NSString* stringWithString(const NSString* text);
  // A string of `length` characters from `characters` (null gives an empty string). Not owned by the caller.
  static NSString* stringWithCharacters_length(const wchar_t* characters, NSUInteger length);
  // The one process-wide constant string with this text, like a literal of the
  // platform: never released, never counted as a live object. Null gives "".
  static NSString* constantString(const wchar_t* text);

  // Initialisers of an alloc'd string; each returns the string.
  NSString* init();
  NSString* initWithString(const NSString* text);  // nil: empty
  NSString* initWithCharacters_length(const wchar_t* characters, NSUInteger length);

  // The number of characters.
  NSUInteger length() const noexcept { return text_.size(); }
  // The character at index, 0 when the index lies outside the string.
  unichar characterAtIndex(NSUInteger index) const noexcept;
  // The characters as a wide text of 32-bit characters, by value.
  std::wstring stdWString() const { return text_; }
  // The characters, valid while the string lives and is not changed.
  std::wstring_view view() const noexcept { return text_; }

  // Same characters; nil gives false.
  bool isEqualToString(const NSString* other) const;
  bool isEqualToString(std::wstring_view other) const noexcept { return text_ == other; }
  // True for a string (mutable or not) with the same characters.
  bool isEqual(const NSObject* other) const override;
  // The string itself.
  NSString* description() override { return this; }

  // A new string of this one followed by `other` (nil: nothing), not owned by the caller.
  NSString* stringByAppendingString(const NSString* other) const;
  // The characters of the range cut to the string, not owned by the caller.
  NSString* substringWithRange(NSRange range) const;

  // A string does not change, so its copy is the string itself, retained.
  NSObject* copyWithZone(NSZone* zone) override;
  // A new mutable string with the same characters, owned by the caller.
  NSObject* mutableCopyWithZone(NSZone* zone) override;
  NSMutableString* mutableCopy();

protected:
  std::wstring text_;
};

// A string that can change.
class TQHOST_API NSMutableString : public NSString {
public:
  NSMutableString();
  ~NSMutableString() override;

  // An empty mutable string, not owned by the caller.
  static NSMutableString* string();
  // A mutable string with the characters of `text` (nil: empty), not owned by the caller.
  static NSMutableString* stringWithString(const NSString* text);

  // Appends `other`; nil appends nothing.
  void appendString(const NSString* other);
  void appendString(std::wstring_view other) { text_.append(other); }
  // Replaces the characters with those of `other` (nil: empties the string).
  void setString(const NSString* other);

  // A new immutable string with the same characters, owned by the caller.
  NSObject* copyWithZone(NSZone* zone) override;
};

// A string with the characters of a null-terminated wide text, not owned by the
// caller; a null text gives an empty string.
TQHOST_API NSString* wcharToNSString(const wchar_t* text);
