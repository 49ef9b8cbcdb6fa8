// NSEvent: a user's mouse or key event as the views of the toolkit receive it.
#pragma once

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

  NSEventType type() const noexcept { return type_; }
  // The character position a mouse event points at (0 for key events).
  NSUInteger characterIndex() const noexcept { return characterIndex_; }
  // The characters of a key event, never nil (empty for mouse events).
  NSString* characters() const { return characters_.get(); }

private:
  NSEventType type_ = NSEventTypeLeftMouseDown;
  NSUInteger characterIndex_ = 0;
  Ref<NSString> characters_;
};
