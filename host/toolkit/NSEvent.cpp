// NSEvent.
#include <tqhost/toolkit/NSEvent.h>

#include <tqhost/toolkit/NSString.h>

// Makes autoreleased mouse and key events. The characters start as a constant empty string, so
// mouse events and key events made from null text have one too; other key events keep their own
// copy, which later edits of the caller's string don't reach.
NSEvent::NSEvent() : characters_(NSString::constantString(L"")) {}

NSEvent::~NSEvent() = default;

NSEvent* NSEvent::mouseEventWithType_atCharacterIndex(NSEventType type, NSUInteger characterIndex) {
  auto* event = alloc<NSEvent>();
  event->type_ = type;
  event->characterIndex_ = characterIndex;
  return autoreleased(event);
}

NSEvent* NSEvent::keyEventWithCharacters(NSString* characters) {
  return keyEventWithCharacters_modifierFlags(characters, 0);
}

NSEvent* NSEvent::keyEventWithCharacters_modifierFlags(NSString* characters, NSUInteger modifierFlags) {
  auto* event = alloc<NSEvent>();
  event->type_ = NSEventTypeKeyDown;
  event->modifierFlags_ = modifierFlags;
  if (characters) event->characters_ = adopt(alloc<NSString>()->initWithString(characters));
  return autoreleased(event);
}
