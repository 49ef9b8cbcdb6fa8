// NSText and NSTextView: the editor forwards what the user does to its field.
#include <tqhost/toolkit/NSTextView.h>

#include <tqhost/toolkit/NSActionTable.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSMenuItem.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSTokenField.h>

// Turns what the user does in a text view into calls on the token field behind it, which holds the
// text and does the editing. Key events are translated into the same command methods that menu
// items reach by name through the action table. The methods look the field up through tokenField()
// and hold a reference while they use it, since an edit can end the editing and let objects go.
// Without a field the commands do nothing and the text reads as empty.
NSTextViewMenuForEventAtIndex::~NSTextViewMenuForEventAtIndex() = default;

NSText::NSText() = default;
NSText::~NSText() = default;

void NSText::setSelectedRange(NSRange range) {
  NSUInteger length = string()->length();
  NSUInteger location = range.location < length ? range.location : length;
  // The length is compared with what is left after the location, not added to it, so a huge length
  // such as NSNotFound cannot overflow. With 5 characters, {3, 10} becomes {3, 2} and {9, 1}
  // becomes {5, 0}.
  NSUInteger rest = length - location;
  selection_ = NSRange{location, range.length < rest ? range.length : rest};
}

NSString* NSText::string() { return NSString::string(); }

NSTextView::NSTextView() = default;
NSTextView::~NSTextView() = default;

NSTextView* NSTextView::init() { return this; }

// Unlike the NSText version, this leaves both the range check and the selection to the field.
void NSTextView::setSelectedRange(NSRange range) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorSelect(range);
}

NSString* NSTextView::string() {
  Ref<NSTokenField> field = holdAlive(tokenField());
  if (!field) return NSString::string();
  std::wstring text = field->editorText();
  // Each call makes a new string from the field's text, so one obtained earlier does not follow
  // later edits.
  return NSString::stringWithCharacters_length(text.data(), text.size());
}

void NSTextView::insertText(NSString* text) {
  if (!text) return;
  // Typing works from a copy, so it does not depend on the string staying alive or unchanged
  // meanwhile.
  std::wstring characters = text->stdWString();
  for (wchar_t c : characters) {
    // Looked up again for each character, because typing one may detach the field; the remaining
    // characters are then dropped.
    Ref<NSTokenField> field = holdAlive(tokenField());
    if (!field) return;
    field->editorType(c);
  }
}

void NSTextView::keyDown(NSEvent* event) {
  if (!event) return;
  // A command may end the editing and release this view, which the loop still needs for the next
  // character.
  Ref<NSTextView> self = holdAlive(this);
  const bool shift = (event->modifierFlags() & NSEventModifierFlagShift) != 0;
  std::wstring characters = event->characters()->stdWString();
  for (wchar_t c : characters) {
    switch (c) {
      // Backspace and the delete character both erase to the left; erasing to the right has a
      // function key of its own. Each continue moves on to the next character of the event.
      case 0x08:
      case 0x7F: deleteBackward(nullptr); continue;
      case NSDeleteFunctionKey: deleteForward(nullptr); continue;
      case NSLeftArrowFunctionKey: shift ? moveLeftAndModifySelection(nullptr) : moveLeft(nullptr); continue;
      case NSRightArrowFunctionKey: shift ? moveRightAndModifySelection(nullptr) : moveRight(nullptr); continue;
      case NSHomeFunctionKey:
        shift ? moveToBeginningOfLineAndModifySelection(nullptr) : moveToBeginningOfLine(nullptr);
        continue;
      case NSEndFunctionKey: shift ? moveToEndOfLineAndModifySelection(nullptr) : moveToEndOfLine(nullptr); continue;
      case L'\r':
      case L'\n': insertNewline(nullptr); return;  // editing has ended: the rest of the event goes nowhere
      // A tab ends the editing as a newline does: "ab", a tab and "c" in one event type a and b,
      // and the c is dropped.
      case L'\t': insertTab(nullptr); return;
      default: break;
    }
    // Function keys arrive as character codes too, and without this test they would be typed into
    // the text.
    if (NSIsFunctionKeyCharacter(c)) continue;  // a function key without a binding
    Ref<NSTokenField> field = holdAlive(tokenField());
    if (!field) return;
    field->editorType(c);
  }
}

void NSTextView::deleteBackward(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorDeleteBackward();
}

void NSTextView::deleteForward(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorDeleteForward();
}

void NSTextView::moveLeft(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::Left, false);
}

void NSTextView::moveRight(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::Right, false);
}

// The last argument of editorMove tells a move that extends the selection (true) from one that
// only moves the caret (false).
void NSTextView::moveLeftAndModifySelection(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::Left, true);
}

void NSTextView::moveRightAndModifySelection(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::Right, true);
}

void NSTextView::moveToBeginningOfLine(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::Start, false);
}

void NSTextView::moveToEndOfLine(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::End, false);
}

void NSTextView::moveToBeginningOfLineAndModifySelection(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::Start, true);
}

void NSTextView::moveToEndOfLineAndModifySelection(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorMove(NSTokenField::CaretMove::End, true);
}

// No line break is inserted: in a token field this command finishes the editing.
void NSTextView::insertNewline(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorEndEditing();
}

void NSTextView::insertTab(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorEndEditing();
}

void NSTextView::selectAll(NSObject*) {
  // NSNotFound serves as a length beyond any text, so the field's length need not be asked for;
  // editorSelect has to stop at the end.
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorSelect(NSRange{0, NSNotFound});
}

void NSTextView::copy(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorCopy();
}

void NSTextView::cut(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorCut();
}

void NSTextView::paste(NSObject*) {
  if (Ref<NSTokenField> field = holdAlive(tokenField())) field->editorPaste();
}

NSMenu* NSTextView::menuForEvent(NSEvent* event) {
  Ref<NSTokenField> field = holdAlive(tokenField());
  if (!field) return nullptr;
  // Told before the length is read, so that the index is checked against the text as the field
  // leaves it after this notice.
  field->editorWillShowMenu();
  NSUInteger length = field->textLength();
  // Without an event, as when the menu is not opened by a click, the start of the selection stands
  // in for the place clicked.
  NSUInteger index = event ? event->characterIndex() : selection_.location;
  // The index may equal the length, which is the place after the last character: with 5
  // characters, 9 becomes 5.
  if (index > length) index = length;

  // Autoreleased, so the caller uses the menu without having to release it.
  NSMenu* menu = autoreleased(alloc<NSMenu>()->init());
  struct Command {
    const wchar_t* title;
    const char* action;
    const wchar_t* key;
  };
  const Command commands[] = {{L"Cut", "cut:", L"x"}, {L"Copy", "copy:", L"c"}, {L"Paste", "paste:", L"v"}};
  for (const Command& command : commands) {
    // adopt takes over the reference that alloc gave, so the loop's own hold on the item ends with
    // each pass and the menu's remains.
    auto item = adopt(alloc<NSMenuItem>()->initWithTitle_action_keyEquivalent(
        NSString::constantString(command.title), SEL(command.action), NSString::constantString(command.key)));
    // With this view as the target, each action string above must match a name in actions():
    // "cut:" leads to NSTextView::cut.
    item->setTarget(this);
    menu->addItem(item.get());
  }

  // The hook is optional. A delegate that offers it has the last word: its answer is returned as
  // it is, be it this menu, another one or null.
  auto* hook = dynamic_cast<NSTextViewMenuForEventAtIndex*>(delegate());
  if (!hook) return menu;
  // The hook runs the delegate's code, which might replace the delegate or let the menu go; both
  // are held until it returns.
  Ref<NSObject> keepDelegate = holdAlive(delegate());
  Ref<NSMenu> keepMenu(menu);
  return hook->textView_menu_forEvent_atIndex(this, menu, event, index);
}

const NSActionTable& NSTextView::actions() const {
  // Built at the first call and kept for the life of the process, with the table of NSText as its
  // parent. A new command can be reached by name from this class only once it is listed here,
  // spelled with its trailing colon.
  static const NSActionTable* table = new NSActionTable(
      &NSText::actions(),
      {
          NSActionTable::action("cut:", &NSTextView::cut),
          NSActionTable::action("copy:", &NSTextView::copy),
          NSActionTable::action("paste:", &NSTextView::paste),
          NSActionTable::action("selectAll:", &NSTextView::selectAll),
          NSActionTable::action("deleteBackward:", &NSTextView::deleteBackward),
          NSActionTable::action("deleteForward:", &NSTextView::deleteForward),
          NSActionTable::action("moveLeft:", &NSTextView::moveLeft),
          NSActionTable::action("moveRight:", &NSTextView::moveRight),
          NSActionTable::action("moveLeftAndModifySelection:", &NSTextView::moveLeftAndModifySelection),
          NSActionTable::action("moveRightAndModifySelection:", &NSTextView::moveRightAndModifySelection),
          NSActionTable::action("moveToBeginningOfLine:", &NSTextView::moveToBeginningOfLine),
          NSActionTable::action("moveToEndOfLine:", &NSTextView::moveToEndOfLine),
          NSActionTable::action("moveToBeginningOfLineAndModifySelection:",
                                &NSTextView::moveToBeginningOfLineAndModifySelection),
          NSActionTable::action("moveToEndOfLineAndModifySelection:", &NSTextView::moveToEndOfLineAndModifySelection),
          NSActionTable::action("insertNewline:", &NSTextView::insertNewline),
          NSActionTable::action("insertTab:", &NSTextView::insertTab),
      });
  return *table;
}
