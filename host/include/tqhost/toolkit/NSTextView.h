// NSText and NSTextView: the text editor that a token field shows while it is
// being edited (its field editor), with the selection, typing, deleting, copy
// and paste, and the text context menu.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSView.h>
#include <tqhost/toolkit/Ref.h>

class NSActionTable;
class NSEvent;
class NSMenu;
class NSString;
class NSTextView;
class NSTokenField;

// The optional delegate method of a text view that lets the delegate change
// the context menu the view proposes (add or remove items in place, or return
// another menu). A token field is the delegate of its own editor.
class TQHOST_API NSTextViewMenuForEventAtIndex {
public:
  virtual ~NSTextViewMenuForEventAtIndex();
  // The menu to show for `event` at character position `charIndex`; nil shows none.
  virtual NSMenu* textView_menu_forEvent_atIndex(NSTextView* view, NSMenu* menu, NSEvent* event,
                                                 NSUInteger charIndex) = 0;
};

// A text with a selection, counted in positions (see NSTokenField.h for how a
// token field's represented objects take positions). The delegate is not retained.
class TQHOST_API NSText : public NSView {
public:
  NSText();
  ~NSText() override;

  // The selection; its length is 0 for a plain caret.
  NSRange selectedRange() const noexcept { return selection_; }
  // Selects a range, cut to the text; ignored once editing has ended.
  virtual void setSelectedRange(NSRange range);
  // The text, not owned by the caller: each token that is not plain text shows
  // as one U+FFFC (object replacement character).
  virtual NSString* string();

  NSObject* delegate() const noexcept { return delegate_.get(); }
  void setDelegate(NSObject* delegate) { delegate_ = delegate; }

protected:
  NSRange selection_;

private:
  WeakRef<NSObject> delegate_;
};

// The editor of a token field, alive while the field is first responder of
// its window. When editing ends it is detached from the field: it stays valid
// until the end of the current event cycle but no longer changes anything.
// Its methods are where a user's keys, clicks and menu commands arrive.
class TQHOST_API NSTextView : public NSText {
public:
  NSTextView();
  ~NSTextView() override;

  NSTextView* init();
  using NSObject::copy;

  // The field being edited; nil once editing has ended.
  NSTokenField* tokenField() const noexcept { return field_.get(); }

  void setSelectedRange(NSRange range) override;
  NSString* string() override;

  // Types the characters at the caret, one key press each (a non-empty
  // selection is replaced). See NSTokenField.h for what typing does.
  void insertText(NSString* text);
  // A key press, as the platform's key bindings read it: a backspace (U+0008)
  // or delete (U+007F) character deletes backward; the forward delete key
  // deletes forward; the left and right arrows, Home and End move the caret
  // (with Shift held they extend the selection); a carriage return, line feed
  // or tab ends editing (insertNewline, insertTab); other function keys do
  // nothing; every other character is typed.
  void keyDown(NSEvent* event) override;
  // Deletes the selection, or with a plain caret the position before it.
  void deleteBackward(NSObject* sender);
  // Deletes the selection, or with a plain caret the position after it.
  void deleteForward(NSObject* sender);

  // Caret movement. With a selection, moving left or right puts the caret at
  // its start or its end; with a plain caret it moves one position. The field
  // is one line: its beginning and end are the text's. The ...AndModifySelection
  // forms move the selection's moving end and keep the other (the anchor: the
  // end that the previous extension kept, else the start when extending
  // forward and the end when extending backward).
  void moveLeft(NSObject* sender);
  void moveRight(NSObject* sender);
  void moveLeftAndModifySelection(NSObject* sender);
  void moveRightAndModifySelection(NSObject* sender);
  void moveToBeginningOfLine(NSObject* sender);
  void moveToEndOfLine(NSObject* sender);
  void moveToBeginningOfLineAndModifySelection(NSObject* sender);
  void moveToEndOfLineAndModifySelection(NSObject* sender);

  // Return and Tab in a one-line field: editing ends and the window takes the
  // focus, as when the user leaves the field (NSTokenField.h).
  void insertNewline(NSObject* sender);
  void insertTab(NSObject* sender);
  // Selects the whole text.
  void selectAll(NSObject* sender);
  // Copies the selected represented objects to the general pasteboard.
  void copy(NSObject* sender);
  // Copies, then deletes the selection when the copy succeeded.
  void cut(NSObject* sender);
  // Replaces the selection with what the general pasteboard holds.
  void paste(NSObject* sender);

  // The text context menu for a mouse event at the event's character position:
  // a new menu with "Cut", "Copy" and "Paste" (actions cut:, copy:, paste:,
  // this editor as target), then handed to the delegate's
  // textView_menu_forEvent_atIndex when it implements it, whose result is shown.
  // Not owned by the caller; nil when editing has ended.
  NSMenu* menuForEvent(NSEvent* event) override;

  // cut:, copy:, paste:, selectAll:, deleteBackward:, deleteForward:, the
  // caret movements, insertNewline: and insertTab:.
  const NSActionTable& actions() const override;

private:
  friend class NSTokenField;

  WeakRef<NSTokenField> field_;
};
