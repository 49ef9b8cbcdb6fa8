// TqTokenFieldUser: the actions of a user at the keyboard and mouse of one token
// field, as a host program's event loop performs them and as tests script them.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <string>
#include <string_view>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/Ref.h>
#include <tqhost/toolkit/Selector.h>

class NSMenu;
class NSTokenField;

// Every gesture runs as one event cycle (typing: one cycle per key), so what it
// autoreleased is released when it returns (or, inside a cycle of the caller's,
// when that one ends). Gestures that need the field to be edited click into it
// first when it is not (the field must be in a window). A context menu stays
// open, and alive, until an item is chosen, it is closed, or another menu opens.
class TQHOST_API TqTokenFieldUser {
public:
  // Holds the field (retained) while the user lives.
  explicit TqTokenFieldUser(NSTokenField* field);
  TqTokenFieldUser(const TqTokenFieldUser&) = delete;
  TqTokenFieldUser& operator=(const TqTokenFieldUser&) = delete;
  ~TqTokenFieldUser();

  NSTokenField* field() const noexcept { return field_.get(); }
  // True while the field is being edited.
  bool isEditing() const;
  // The editor's text as the user sees it, each token as U+FFFC; "" when not editing.
  std::wstring text() const;
  // The editor's selection; {NSNotFound, 0} when not editing.
  NSRange selection() const;

  // Clicks into the field at a position (the end by default): it becomes first
  // responder and the caret goes there. False when it is in no window or
  // refuses the focus.
  bool click(NSUInteger position = NSNotFound);
  // Comes back to a field that editing left: clicks where the caret stood when
  // the user's last gesture while editing ended (the end when there was none).
  // True at once while the field is being edited.
  bool resume();
  // Types the characters, one key press each. False when the field cannot be edited.
  bool type(std::wstring_view text);
  // Presses a key that is not typed, with the modifier keys held
  // (NSEventModifierFlags): an arrow, Home, End or forward delete
  // (NSEvent.h's function keys), Return (U+000D) or Tab (U+0009), as
  // NSTextView::keyDown reads them. False when the field cannot be edited; Return
  // and Tab in a field that is not being edited do nothing and give false.
  bool pressKey(unichar key, NSUInteger modifierFlags = 0);
  // Drags across positions (cut to the text).
  bool select(NSUInteger location, NSUInteger length);
  // Presses the delete key: removes the selection, or the position before the caret.
  bool pressDelete();
  // Presses the forward delete key: removes the selection, or the position after the caret.
  bool pressForwardDelete();
  // Copy, cut and paste from the keyboard. copy and cut give true when the
  // pasteboard was written; paste gives true when it reached the editor.
  bool copy();
  bool cut();
  bool paste();
  // Clicks elsewhere in the window: the field loses the focus and editing ends.
  bool leave();

  // The keyboard's undo and redo (Ctrl-Z, Ctrl-Y): steps back or forward
  // through the window's undo manager, which holds the editor's own edits and
  // the steps that the field's owner recorded. True when something was undone
  // (redone); false when there was nothing to undo (redo) or the field is in
  // no window.
  bool undo();
  bool redo();
  // Whether undo (redo) would do something now.
  bool canUndo() const;
  bool canRedo() const;

  // Opens the context menu of the token of the represented object at index;
  // nil (and no menu open) when it has none.
  NSMenu* openTokenMenu(NSUInteger index);
  // Right-clicks the text at a position and opens its context menu; a click
  // outside the selection first puts the caret there, as text views do. Nil
  // when the field cannot be edited or no menu is shown.
  NSMenu* openTextMenu(NSUInteger position);
  // Right-clicks the position: the menu of the token that stands there when
  // it has one, else the text menu there.
  NSMenu* openContextMenuAt(NSUInteger position);
  // The keyboard's menu key: the menu of the token at the caret (the one token
  // selected, else the token just after a plain caret, else the one just
  // before it) when it has one, else the text menu at the caret.
  NSMenu* openContextMenu();
  // The menu open now; nil when none is.
  NSMenu* openMenu() const noexcept { return menu_.get(); }
  // Chooses the first item titled exactly `title` (or the item at index, or the
  // first item with the action) in the open menu, which then closes. False
  // when no menu is open, there is no such item, or choosing it sent nothing.
  bool choose(std::wstring_view title);
  bool chooseItemAtIndex(NSInteger index);
  bool chooseItemWithAction(SEL action);
  // Closes the open menu without choosing.
  void closeMenu();

private:
  bool ensureEditing();
  // Undoes (redoes) the last group of the field's undo manager, as one event cycle.
  bool stepBack(bool undoing);
  // Remembers the caret while the field is being edited, for resume.
  void noteSelection();
  NSMenu* showTokenMenu(NSUInteger index);

  Ref<NSTokenField> field_;
  Ref<NSMenu> menu_;
  NSUInteger resumeAt_ = NSNotFound;
};
