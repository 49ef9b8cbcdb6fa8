// TqOCFdUiTokenField: token-ending characters and the text menu hook.
#include <tqfdui/ui/FieldTokenField.h>

#include <tqhost/toolkit/NSCharacterSet.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/Ref.h>

// Adjusts a token field in two places. Waking from a nib narrows the set of characters that end a
// token. A request for the text menu goes to the delegate if it implements the hook class, which
// can edit the menu in place, since the same menu object is returned either way.
TqOCFdUiTokenFieldMenuForEventAtIndex::~TqOCFdUiTokenFieldMenuForEventAtIndex() = default;

TqOCFdUiTokenField::TqOCFdUiTokenField() = default;

TqOCFdUiTokenField::~TqOCFdUiTokenField() = default;

TqOCFdUiTokenField* TqOCFdUiTokenField::init() {
  NSTokenField::init();
  return this;
}

void TqOCFdUiTokenField::awakeFromNib() {
  NSTokenField::awakeFromNib();
  Ref<NSMutableCharacterSet> set = adopt(tokenizingCharacterSet()->mutableCopy());
  if (!set) return;
  // Neither a comma nor a space ends a token any more, so neither one splits typed text.
  set->removeCharactersInString(L", ");
  setTokenizingCharacterSet(set.get());
}

NSMenu* TqOCFdUiTokenField::textView_menu_forEvent_atIndex(NSTextView*, NSMenu* menu, NSEvent* event,
                                                           NSUInteger charIndex) {
  auto* hook = dynamic_cast<TqOCFdUiTokenFieldMenuForEventAtIndex*>(delegate());
  if (!hook || !menu) return menu;
  // The delegate and the menu stay alive through the call whatever the delegate does.
  Ref<NSObject> keepDelegate = holdAlive(delegate());
  Ref<NSMenu> keepMenu(menu);
  hook->tqOCFdUiTokenField_menu_forEvent_atIndex(this, menu, event, charIndex);
  return menu;
}
