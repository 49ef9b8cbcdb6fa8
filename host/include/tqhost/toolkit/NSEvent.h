// NSEvent: a user's mouse or key event as the views of the toolkit receive it.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>

class NSString;

enum NSEventType : NSUInteger {
  NSEventTypeLeftMouseDown = 1,
  NSEventTypeRightMouseDown = 3,
  NSEventTypeKeyDown = 10,
};

// Modifier keys held during an event.
enum NSEventModifierFlags : NSUInteger {
  NSEventModifierFlagShift = 1ULL << 17,
  NSEventModifierFlagControl = 1ULL << 18,
  NSEventModifierFlagOption = 1ULL << 19,
  NSEventModifierFlagCommand = 1ULL << 20,
};

// The characters that a key event of a function key carries (Unicode private
// use characters, as the platform defines them).
inline constexpr unichar NSUpArrowFunctionKey = 0xF700;
inline constexpr unichar NSDownArrowFunctionKey = 0xF701;
inline constexpr unichar NSLeftArrowFunctionKey = 0xF702;
inline constexpr unichar NSRightArrowFunctionKey = 0xF703;
inline constexpr unichar NSF1FunctionKey = 0xF704;      // F2 is 0xF705, and so on
inline constexpr unichar NSDeleteFunctionKey = 0xF728;  // the forward delete key
inline constexpr unichar NSHomeFunctionKey = 0xF729;
inline constexpr unichar NSEndFunctionKey = 0xF72B;
// True for a character of the range that the platform keeps for function keys.
inline constexpr bool NSIsFunctionKeyCharacter(unichar c) { return c >= 0xF700 && c <= 0xF8FF; }

// The stand-in has no screen geometry: a mouse event carries the character
// position of the text it points at instead of a point in the window.
class TQHOST_API NSEvent : public NSObject {
public:
  NSEvent();
  ~NSEvent() override;

  // A mouse event at a character position, not owned by the caller.
  static NSEvent* mouseEventWithType_atCharacterIndex(NSEventType type, NSUInteger characterIndex);
  // A key-down event with the characters typed (nil: none), not owned by the caller.
  static NSEvent* keyEventWithCharacters(NSString* characters);
  // The same with the modifier keys held (NSEventModifierFlags, combined by OR).
  static NSEvent* keyEventWithCharacters_modifierFlags(NSString* characters, NSUInteger modifierFlags);

  NSEventType type() const noexcept { return type_; }
  // The character position a mouse event points at (0 for key events).
  NSUInteger characterIndex() const noexcept { return characterIndex_; }
  // The characters of a key event, never nil (empty for mouse events).
  NSString* characters() const { return characters_.get(); }
  // The modifier keys held (0 for none and for mouse events).
  NSUInteger modifierFlags() const noexcept { return modifierFlags_; }

private:
  NSEventType type_ = NSEventTypeLeftMouseDown;
  NSUInteger characterIndex_ = 0;
  NSUInteger modifierFlags_ = 0;
  Ref<NSString> characters_;
};
