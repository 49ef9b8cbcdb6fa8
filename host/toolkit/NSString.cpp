// NSString and NSMutableString.
#include <tqhost/toolkit/NSString.h>

#include <cwchar>

#include "toolkit/ToolkitState.h"

// Wraps a wide string as an object: the factories allocate, fill through an init method and return
// an autoreleased result. Constants are instead interned by their text in the toolkit state and
// made immortal. Copying an immutable string shares it, while copying a mutable one duplicates the
// text. Null text given to an initialiser counts as empty.
NSString::NSString() = default;
NSString::~NSString() = default;

NSString* NSString::string() { return autoreleased(alloc<NSString>()->init()); }

NSString* NSString::stringWithString(const NSString* text) {
  return autoreleased(alloc<NSString>()->initWithString(text));
}

NSString* NSString::stringWithCharacters_length(const wchar_t* characters, NSUInteger length) {
  return autoreleased(alloc<NSString>()->initWithCharacters_length(characters, length));
}

NSString* NSString::constantString(const wchar_t* text) {
  // Null and an empty text share one constant.
  std::wstring key(text ? text : L"");
  auto& constants = TqToolkit::state().constants;
  auto found = constants.find(key);
  if (found != constants.end()) return found->second;
  NSString* constant = alloc<NSString>()->initWithCharacters_length(key.data(), key.size());
  constant->makeImmortal();
  // The key can be moved because the constant has already copied its characters.
  constants.emplace(std::move(key), constant);
  return constant;
}

NSString* NSString::init() {
  text_.clear();
  return this;
}

NSString* NSString::initWithString(const NSString* text) {
  text_ = text ? text->text_ : std::wstring();
  return this;
}

NSString* NSString::initWithCharacters_length(const wchar_t* characters, NSUInteger length) {
  // A null pointer gives empty text whatever the length says.
  if (characters)
    text_.assign(characters, static_cast<std::size_t>(length));
  else
    text_.clear();
  return this;
}

unichar NSString::characterAtIndex(NSUInteger index) const noexcept {
  // An index past the end gives 0 instead of failing.
  return index < text_.size() ? text_[static_cast<std::size_t>(index)] : 0;
}

bool NSString::isEqualToString(const NSString* other) const { return other && other->text_ == text_; }

bool NSString::isEqual(const NSObject* other) const {
  // Goes by dynamic type, so a mutable and an immutable string with the same text are equal.
  const auto* s = dynamic_cast<const NSString*>(other);
  return s && s->text_ == text_;
}

NSString* NSString::stringByAppendingString(const NSString* other) const {
  std::wstring joined = text_;
  if (other) joined += other->text_;
  return stringWithCharacters_length(joined.data(), joined.size());
}

NSString* NSString::substringWithRange(NSRange range) const {
  std::size_t size = text_.size();
  std::size_t from = range.location < size ? static_cast<std::size_t>(range.location) : size;
  // Compares with the remaining size instead of adding location and length, which could overflow.
  // For hello, the range {3, 10} gives from 3 and count 2, and {9, 1} gives an empty string.
  std::size_t count = range.length < size - from ? static_cast<std::size_t>(range.length) : size - from;
  return stringWithCharacters_length(text_.data() + from, count);
}

// Sharing is enough while the text cannot change; NSMutableString overrides this.
NSObject* NSString::copyWithZone(NSZone*) { return retain(); }

NSObject* NSString::mutableCopyWithZone(NSZone*) {
  NSMutableString* copy = alloc<NSMutableString>();
  copy->initWithString(this);
  return copy;
}

// The caller owns the result, which is not autoreleased.
NSMutableString* NSString::mutableCopy() { return dynamic_cast<NSMutableString*>(mutableCopyWithZone(nullptr)); }

NSMutableString::NSMutableString() = default;
NSMutableString::~NSMutableString() = default;

NSMutableString* NSMutableString::string() {
  NSMutableString* s = alloc<NSMutableString>();
  s->init();
  return autoreleased(s);
}

NSMutableString* NSMutableString::stringWithString(const NSString* text) {
  NSMutableString* s = alloc<NSMutableString>();
  s->initWithString(text);
  return autoreleased(s);
}

void NSMutableString::appendString(const NSString* other) {
  if (other) text_ += other->view();
}

void NSMutableString::setString(const NSString* other) { text_ = other ? other->stdWString() : std::wstring(); }

// The receiver may still change, so the copy must be a separate immutable string.
NSObject* NSMutableString::copyWithZone(NSZone*) { return alloc<NSString>()->initWithString(this); }

NSString* wcharToNSString(const wchar_t* text) {
  // The text must end in a null character; a null pointer is never measured and gives an empty
  // string.
  return NSString::stringWithCharacters_length(text, text ? std::wcslen(text) : 0);
}
