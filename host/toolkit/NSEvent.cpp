// NSEvent.
#include <tqhost/toolkit/NSEvent.h>

#include <tqhost/toolkit/NSString.h>

NSEvent::NSEvent() : characters_(NSString::constantString(L"")) {}

NSEvent::~NSEvent() = default;

NSEvent* NSEvent::mouseEventWithType_atCharacterIndex(NSEventType type, NSUInteger characterIndex) {
  auto* event = alloc<NSEvent>();
  event->type_ = type;
  event->characterIndex_ = characterIndex;
  return autoreleased(event);
}

NSEvent* NSEvent::keyEventWithCharacters(NSString* characters) {
  auto* event = alloc<NSEvent>();
  event->type_ = NSEventTypeKeyDown;
  if (characters) event->characters_ = adopt(alloc<NSString>()->initWithString(characters));
  return autoreleased(event);
}
