// TqTokenFieldUser: a user's gestures on a token field, each as one event cycle.
#include <tqhost/toolkit/TokenFieldUser.h>

#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSString.h>
#include <tqhost/toolkit/NSTextView.h>
#include <tqhost/toolkit/NSTokenField.h>
#include <tqhost/toolkit/NSUndoManager.h>
#include <tqhost/toolkit/NSWindow.h>

namespace {

// Null when there is no field or its current editor is not a text view, which the gestures take as
// not editing. They ask again inside each cycle, since an earlier step may have ended the edit.
NSTextView* editorOf(NSTokenField* field) {
  return field ? dynamic_cast<NSTextView*>(field->currentEditor()) : nullptr;
}

// The index in the value of the token that takes position p; NSNotFound when
// text (or nothing) stands there.
NSUInteger tokenAt(const std::vector<NSTokenField::ShownPiece>& pieces, NSUInteger p) {
  for (const NSTokenField::ShownPiece& piece : pieces) {
    if (!piece.isText && piece.width > 0 && piece.start == p) return piece.index;
  }
  return NSNotFound;
}

}  // namespace

// Acts on the field as a user would: a gesture first makes sure of an edit where it needs one,
// does its work inside an event cycle, and then notes the insertion point in resumeAt_ so that
// resume() can return to it.
TqTokenFieldUser::TqTokenFieldUser(NSTokenField* field) : field_(field) {}

TqTokenFieldUser::~TqTokenFieldUser() {
  // The references are dropped inside a cycle, so whatever their release sets off happens within
  // an event, as with the gestures.
  TqEventCycle::run([this] {
    menu_ = nullptr;
    field_ = nullptr;
  });
}

bool TqTokenFieldUser::isEditing() const { return editorOf(field_.get()) != nullptr; }

// Copied out inside the cycle, so the result does not depend on the editor's string afterwards;
// empty when there is no editor.
std::wstring TqTokenFieldUser::text() const {
  std::wstring text;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) text = editor->string()->stdWString();
  });
  return text;
}

NSRange TqTokenFieldUser::selection() const {
  NSTextView* editor = editorOf(field_.get());
  return editor ? editor->selectedRange() : NSRange{NSNotFound, 0};
}

// Without an editor the last noted place stays, so a call after the edit has ended loses nothing.
// Only the start of the selection is kept: location 4 with length 5 resumes at 4.
void TqTokenFieldUser::noteSelection() {
  if (NSTextView* editor = editorOf(field_.get())) resumeAt_ = editor->selectedRange().location;
}

bool TqTokenFieldUser::click(NSUInteger position) {
  bool editing = false;
  TqEventCycle::run([&] {
    if (!field_) return;
    field_->mouseDown(NSEvent::mouseEventWithType_atCharacterIndex(NSEventTypeLeftMouseDown, position));
    editing = isEditing();
  });
  noteSelection();
  return editing;
}

// Unlike ensureEditing(), which clicks at the default position, this clicks at the place noted
// last. Neither clicks while an edit is on.
bool TqTokenFieldUser::resume() { return isEditing() || click(resumeAt_); }

bool TqTokenFieldUser::ensureEditing() { return isEditing() || click(); }

// Each character gets its own run of the event cycle, like separate key presses. If the editor
// disappears midway, the next character returns false, with the earlier ones already delivered.
bool TqTokenFieldUser::type(std::wstring_view text) {
  if (!ensureEditing()) return false;
  for (wchar_t c : text) {
    bool typed = false;
    TqEventCycle::run([&] {
      NSTextView* editor = editorOf(field_.get());
      if (!editor) return;
      // A character of the function key range would be read as that key: it is typed as text.
      if (NSIsFunctionKeyCharacter(c))
        editor->insertText(NSString::stringWithCharacters_length(&c, 1));
      else
        editor->keyDown(NSEvent::keyEventWithCharacters(NSString::stringWithCharacters_length(&c, 1)));
      typed = true;
    });
    if (!typed) return false;
  }
  noteSelection();
  return true;
}

bool TqTokenFieldUser::pressKey(unichar key, NSUInteger modifierFlags) {
  const bool endsEditing = key == L'\r' || key == L'\n' || key == L'\t';
  // Return, newline and tab are refused when no edit is on, as there is nothing for them to end;
  // other keys start one.
  if (endsEditing ? !isEditing() : !ensureEditing()) return false;
  // Noted before the key as well: if the key ends the edit, the later call finds no editor and
  // this value stands.
  noteSelection();
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get()))
      editor->keyDown(
          NSEvent::keyEventWithCharacters_modifierFlags(NSString::stringWithCharacters_length(&key, 1), modifierFlags));
  });
  noteSelection();
  return true;
}

bool TqTokenFieldUser::select(NSUInteger location, NSUInteger length) {
  if (!ensureEditing()) return false;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->setSelectedRange(NSRange{location, length});
  });
  noteSelection();
  return isEditing();
}

bool TqTokenFieldUser::pressDelete() {
  if (!ensureEditing()) return false;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->deleteBackward(nullptr);
  });
  noteSelection();
  return true;
}

bool TqTokenFieldUser::pressForwardDelete() { return pressKey(NSDeleteFunctionKey); }

bool TqTokenFieldUser::copy() {
  if (!ensureEditing()) return false;
  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  NSInteger before = pasteboard->changeCount();
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->copy(nullptr);
  });
  // The change count shows whether anything was written, so a copy that leaves the pasteboard
  // alone returns false.
  return pasteboard->changeCount() != before;
}

bool TqTokenFieldUser::cut() {
  if (!ensureEditing()) return false;
  NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
  NSInteger before = pasteboard->changeCount();
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->cut(nullptr);
  });
  noteSelection();
  return pasteboard->changeCount() != before;
}

// True means the gesture was made, not that anything was inserted; copy() and cut() report the
// effect instead.
bool TqTokenFieldUser::paste() {
  if (!ensureEditing()) return false;
  TqEventCycle::run([&] {
    if (NSTextView* editor = editorOf(field_.get())) editor->paste(nullptr);
  });
  noteSelection();
  return true;
}

bool TqTokenFieldUser::leave() {
  // Noted first, because giving up the focus may take the editor away.
  noteSelection();
  bool left = false;
  TqEventCycle::run([&] {
    NSWindow* window = field_ ? field_->window() : nullptr;
    // Null hands the focus to the window itself; the result is false when the current responder
    // refuses to resign.
    left = window && window->makeFirstResponder(nullptr);
  });
  return left;
}

// The old menu is dropped first, so a null result leaves nothing for choose() to act on. The
// returned pointer is borrowed from menu_ and lasts only until another menu gesture, a choice or
// closeMenu() lets it go, unless the caller holds it.
NSMenu* TqTokenFieldUser::showTokenMenu(NSUInteger index) {
  menu_ = nullptr;
  TqEventCycle::run([&] {
    if (field_) menu_.reset(field_->menuForRepresentedObjectAtIndex(index));
  });
  return menu_.get();
}

NSMenu* TqTokenFieldUser::openTokenMenu(NSUInteger index) { return showTokenMenu(index); }

NSMenu* TqTokenFieldUser::openTextMenu(NSUInteger position) {
  menu_ = nullptr;
  if (!isEditing() && !click(position)) return nullptr;
  TqEventCycle::run([&] {
    NSTextView* editor = editorOf(field_.get());
    if (!editor) return;
    NSRange selected = editor->selectedRange();
    // A click inside the selection keeps it, and one elsewhere moves the insertion point there.
    // With location 3 and length 4, positions 3 to 6 are inside and 7 is not.
    bool inside = selected.length > 0 ? position >= selected.location && position < NSMaxRange(selected)
                                      : position == selected.location;
    if (!inside) editor->setSelectedRange(NSRange{position, 0});
    menu_.reset(
        editor->menuForEvent(NSEvent::mouseEventWithType_atCharacterIndex(NSEventTypeRightMouseDown, position)));
  });
  noteSelection();
  return menu_.get();
}

NSMenu* TqTokenFieldUser::openContextMenuAt(NSUInteger position) {
  menu_ = nullptr;
  NSUInteger index = NSNotFound;
  TqEventCycle::run([&] {
    if (!field_) return;
    field_->objectValue();  // reading the value ends the piece being typed, as a menu does
    index = tokenAt(field_->shownPiecesInRange(NSRange{position, 1}), position);
  });
  // A token that offers no menu falls through to the text menu at the same position.
  if (index != NSNotFound) {
    if (NSMenu* menu = showTokenMenu(index)) return menu;
  }
  return openTextMenu(position);
}

NSMenu* TqTokenFieldUser::openContextMenu() {
  menu_ = nullptr;
  if (!ensureEditing()) return nullptr;
  NSUInteger index = NSNotFound;
  NSRange selected;
  TqEventCycle::run([&] {
    NSTextView* editor = editorOf(field_.get());
    if (!editor) return;
    field_->objectValue();  // reading the value ends the piece being typed, as a menu does
    selected = editor->selectedRange();
    // Covers the positions on both sides of the insertion point: at 5 the range is {4, 2}, and at
    // 0 it is {0, 2}.
    const std::vector<NSTokenField::ShownPiece> pieces =
        field_->shownPiecesInRange(NSRange{selected.location > 0 ? selected.location - 1 : 0, 2});
    // A single selected position is looked up directly. With nothing selected, the token after the
    // insertion point wins over the one before it: at 5, position 5 is tried and then 4. A longer
    // selection gets the text menu.
    if (selected.length == 1) {
      index = tokenAt(pieces, selected.location);
    } else if (selected.length == 0) {
      index = tokenAt(pieces, selected.location);
      if (index == NSNotFound && selected.location > 0) index = tokenAt(pieces, selected.location - 1);
    }
  });
  // openTextMenu() would click to begin a new edit, so the gesture stops here if the cycle left
  // none.
  if (!isEditing()) return nullptr;
  if (index != NSNotFound) {
    if (NSMenu* menu = showTokenMenu(index)) return menu;
  }
  return openTextMenu(selected.location);
}

// A title that is not found returns false and leaves the menu open for another choice.
bool TqTokenFieldUser::choose(std::wstring_view title) {
  if (!menu_) return false;
  NSInteger index = menu_->indexOfItemWithTitle(title);
  if (index < 0) return false;
  return chooseItemAtIndex(index);
}

bool TqTokenFieldUser::chooseItemWithAction(SEL action) {
  if (!menu_) return false;
  NSInteger index = menu_->indexOfItemWithTarget_andAction(nullptr, action);
  if (index < 0) return false;
  return chooseItemAtIndex(index);
}

bool TqTokenFieldUser::chooseItemAtIndex(NSInteger index) {
  if (!menu_) return false;
  bool sent = false;
  TqEventCycle::run([&] {
    // The local reference keeps the menu alive while its action runs, even if that action opens or
    // closes a menu through this object.
    Ref<NSMenu> menu = std::move(menu_);  // the menu closes as the item is chosen
    menu_ = nullptr;
    sent = menu->performActionForItemAtIndex(index);
  });
  noteSelection();
  return sent;
}

void TqTokenFieldUser::closeMenu() {
  TqEventCycle::run([this] { menu_ = nullptr; });
}

// Shared by undo() and redo(). The manager is held because the steps it plays may release its
// owner. False means there was nothing to play or the manager could not act just then, as while an
// explicit group is open.
bool TqTokenFieldUser::stepBack(bool undoing) {
  bool done = false;
  TqEventCycle::run([&] {
    Ref<NSUndoManager> undo = holdAlive(field_ ? field_->undoManager() : nullptr);
    if (!undo || !(undoing ? undo->canUndo() : undo->canRedo())) return;
    undoing ? undo->undo() : undo->redo();
    done = true;
  });
  noteSelection();
  return done;
}

bool TqTokenFieldUser::undo() { return stepBack(true); }

bool TqTokenFieldUser::redo() { return stepBack(false); }

// A field that is gone or has no undo manager reads as nothing to undo.
bool TqTokenFieldUser::canUndo() const {
  NSUndoManager* undo = field_ ? field_->undoManager() : nullptr;
  return undo && undo->canUndo();
}

bool TqTokenFieldUser::canRedo() const {
  NSUndoManager* undo = field_ ? field_->undoManager() : nullptr;
  return undo && undo->canRedo();
}
