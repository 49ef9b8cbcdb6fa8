// NSTokenField: a text field whose value is a list of represented objects,
// each shown as a token or as plain text, edited as a user edits it.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSTextField.h>
#include <tqhost/toolkit/NSTextView.h>
#include <tqhost/toolkit/NSTokenFieldDelegate.h>
#include <tqhost/toolkit/Ref.h>

class NSArray;
class NSCharacterSet;
class NSEvent;
class NSMenu;
class NSString;

// The name of the binding of a control's value.
inline constexpr std::wstring_view NSValueBinding = L"value";

// The model the field is edited by.
//
// Value. objectValue is the ordered list of represented objects. The delegate
// (not retained) decides how each shows: its display string, its style, and
// the text it is edited as (NSTokenFieldDelegate.h).
//
// Positions. The editor counts positions as a text does: a represented object
// whose style (asked of the delegate, else the field's tokenStyle) is
// NSTokenStyleNone and that is a string is a text piece and takes one position
// per character of its display string; every other object is a token and takes
// exactly one position. Selections and the caret are ranges of positions.
//
// Editing. The field has an editor (currentEditor) only while it is the first
// responder of its window: clicking it, or makeFirstResponder, begins editing
// (makeFirstResponder selects everything, a click puts the caret where it
// points); losing the focus ends it.
// - Typing a character puts it into the text piece at the caret: the piece the
//   caret is inside, else the text piece that ends at the caret, else the one
//   that starts there, provided the piece can be edited as text (its editing
//   string is not nil); otherwise it starts a new piece at the caret. The piece
//   being typed stays text until something other than typing happens (the
//   caret moves, a menu opens, the value is read, editing ends, a
//   token-ending character is typed); then its text becomes a represented
//   object through tokenField_representedObjectForEditingString (the text
//   itself when the delegate has no answer).
// - A character of tokenizingCharacterSet (a comma unless set otherwise) is not
//   inserted: it ends the piece being typed, and the next character typed at
//   that caret starts a new piece instead of joining the one before it.
// - Typing or deleting with a selection first removes the selected positions:
//   tokens inside the selection go, text pieces lose the selected characters
//   (what is left of a piece becomes a represented object again through the
//   delegate), and the caret stands where the selection began. The forward
//   delete key with a plain caret removes the position after it.
// - Moving the caret (arrows, Home, End; see NSTextView) ends the piece being
//   typed; with Shift the selection grows or shrinks from its anchor.
// - Return and Tab end editing: the window takes the focus.
// - Copy hands the selected represented objects (a partly selected text piece
//   gives an object for its selected characters) to
//   tokenField_writeRepresentedObjects_toPasteboard with the general
//   pasteboard. Paste asks tokenField_readFromPasteboard for the objects to
//   insert and puts them in place of the selection, splitting a text piece the
//   caret is inside; the caret ends after them.
// - The context menu of a token (menuForRepresentedObjectAtIndex) comes from
//   tokenField_hasMenuForRepresentedObject and
//   tokenField_menuForRepresentedObject. The context menu of the text comes
//   from the editor (NSTextView::menuForEvent): "Cut", "Copy", "Paste",
//   handed to textView_menu_forEvent_atIndex of this field, which a subclass
//   overrides to change it.
// - Undo. In a window, each edit of the user (a run of typing, a delete, a
//   cut, a paste) is a step of the window's undo manager, which puts back the
//   positions it changed and the selection before it; undoing registers the
//   step that redoes it. A new value (setObjectValue) drops the field's steps,
//   whose positions no longer hold.
//
// The delegate is asked how an object shows when the object enters the value:
// its style, and the display string of a text piece (which gives its width); a
// token's display string is asked when the token is first shown (shownPieces,
// shownPiecesInRange). The answers are kept until the object leaves, so that an
// edit costs what it changes, and showing costs what is shown, not the length
// of the value.
//
// Binding. bind(NSValueBinding, controller, key) makes the value follow `key`
// of the controller: the field observes the key and reloads objectValue from
// the controller's valueForKey(key) at each did-change (and once when bound).
// When editing ends after the user changed the value, the field hands its
// objectValue back with the controller's setValue_forKey(value, key).
class TQHOST_API NSTokenField : public NSTextField, public NSTextViewMenuForEventAtIndex {
public:
  NSTokenField();
  ~NSTokenField() override;

  // Initialises an alloc'd field; returns it. The value is empty, the
  // token-ending set is the default one and the token style is NSTokenStyleDefault.
  NSTokenField* init();

  // The set that a new field starts with: the comma alone. Not owned by the caller.
  static NSCharacterSet* defaultTokenizingCharacterSet();
  // The characters that end a token when typed, never nil. Not owned by the caller.
  NSCharacterSet* tokenizingCharacterSet() const noexcept { return tokenizingSet_.get(); }
  // Keeps a copy of `set`, so later changes to a mutable set do not reach the
  // field; nil restores the default set.
  void setTokenizingCharacterSet(NSCharacterSet* set);
  // The style of objects for which the delegate gives none.
  NSTokenStyle tokenStyle() const noexcept { return tokenStyle_; }
  // The objects shown are asked about again.
  void setTokenStyle(NSTokenStyle style);

  // A new array of the represented objects in order, not owned by the caller.
  // Text being typed becomes a represented object first.
  NSArray* objectValue();
  // Shows `value`: the elements of an array, one object, or nothing for nil.
  // Text being typed is dropped; while editing, the selection is cut to the new
  // text.
  void setObjectValue(NSObject* value);

  // The number of positions of the whole value (see the model above).
  NSUInteger textLength();
  // One piece of what the field shows: a represented object, or the text being typed.
  struct ShownPiece {
    std::wstring text;                         // its display string (the typed text as typed)
    NSUInteger start = 0;                      // its first position
    NSUInteger width = 0;                      // its positions: a text piece's characters, 1 for a token
    bool isText = false;                       // shown as plain text, not as a token
    NSUInteger index = 0;                      // its index in objectValue; NSNotFound for the text being typed
    NSTokenStyle style = NSTokenStyleDefault;  // as the delegate (or the field) gives it
    NSObject* object = nullptr;                // the represented object, not owned; null for the text being typed
  };
  // What the field shows now, in order, as a screen draws it. Reading it
  // changes nothing (the text being typed stays typed).
  std::vector<ShownPiece> shownPieces();
  // The pieces that take or touch the positions of `range`, in order: from
  // the first that ends at its start or later to the last that starts at its
  // end or earlier (empty pieces there included). Costs what it hands out, not
  // the length of the value.
  std::vector<ShownPiece> shownPiecesInRange(NSRange range);
  // Counts each change of what the field shows (the typed text included).
  std::uint64_t contentVersion() const noexcept { return contentVersion_; }
  // What changed since the version: the positions [from, oldEnd) of that
  // version are now [from, newEnd); positions after them moved by the
  // difference. `everything` when the field no longer knows (a new value, or
  // more changes than it keeps).
  struct ShownChange {
    NSUInteger from = 0;
    NSUInteger oldEnd = 0;
    NSUInteger newEnd = 0;
    bool everything = false;
    bool none() const noexcept { return !everything && from == oldEnd && from == newEnd; }
  };
  ShownChange changeSince(std::uint64_t version) const;
  // The positions that the represented object at index takes; {NSNotFound, 0}
  // for an index outside the value.
  NSRange rangeOfRepresentedObjectAtIndex(NSUInteger index);

  // The editor while the field is being edited; nil otherwise.
  NSText* currentEditor() const override;

  bool acceptsFirstResponder() override { return true; }
  // Begins editing: makes the editor and selects everything.
  bool becomeFirstResponder() override;
  // Ends editing: text being typed becomes a represented object, the editor is
  // detached, and a value the user changed goes back through the binding.
  bool resignFirstResponder() override;
  // A click: takes the focus (when the field is in a window) and puts the
  // caret at the event's character position.
  void mouseDown(NSEvent* event) override;

  // The context menu of the token of the represented object at index, not
  // owned by the caller; nil when the index lies outside the value, the
  // delegate says the object has no menu, or it gives none.
  NSMenu* menuForRepresentedObjectAtIndex(NSUInteger index);

  // The field as delegate of its own editor: the text context menu to show.
  // This class returns `menu` unchanged; a subclass may override it.
  NSMenu* textView_menu_forEvent_atIndex(NSTextView* view, NSMenu* menu, NSEvent* event, NSUInteger charIndex) override;

  // Supports NSValueBinding only (false for any other binding, a nil object or
  // an empty key). A new binding replaces the old one.
  bool bind_toObject_withKeyPath_options(std::wstring_view binding, NSObject* observable, std::wstring_view keyPath,
                                         NSObject* options) override;
  void unbind(std::wstring_view binding) override;
  void observeValueForKeyPath_ofObject_change_context(std::wstring_view keyPath, NSObject* object,
                                                      const KeyValueChange& change, void* context) override;

private:
  friend class NSTextView;

  // The pieces in order, in blocks, with what the delegate said of each.
  struct Piece;
  class Pieces;
  struct TextStep;

  // What the editor calls.
  enum class CaretMove { Left, Right, Start, End };
  void editorSelect(NSRange range);
  void editorMove(CaretMove move, bool extend);
  void editorType(wchar_t character);
  void editorDeleteBackward();
  void editorDeleteForward();
  // Deletes the selection, or the position before (after, when forward) the caret.
  void editorDelete(bool forward);
  void editorEndEditing();
  bool editorCopy();
  void editorCut();
  void editorPaste();
  void editorWillShowMenu();
  std::wstring editorText();

  // The delegate's interfaces that make a piece, looked up once for all the
  // pieces of a value (a lookup is a dynamic_cast); the delegate is held alive
  // while they are asked.
  struct PieceAnswers {
    Ref<NSObject> delegate;
    NSTokenFieldStyleForRepresentedObject* style = nullptr;
    NSTokenFieldDisplayStringForRepresentedObject* display = nullptr;
  };
  PieceAnswers pieceAnswers() const;
  // The delegate's answers, with the platform's defaults.
  NSTokenStyle styleOf(NSObject* object);
  NSTokenStyle styleOf(NSObject* object, const PieceAnswers& answers);
  Ref<NSString> displayStringOf(NSObject* object);
  Ref<NSString> displayStringOf(NSObject* object, const PieceAnswers& answers);
  Ref<NSString> editingStringOf(NSObject* object);
  Ref<NSObject> objectForEditingString(const std::wstring& text);
  template <class Interface>
  Interface* delegateAs() const {
    return dynamic_cast<Interface*>(delegate());
  }

  Piece pieceOf(NSObject* object);
  Piece pieceOf(NSObject* object, const PieceAnswers& answers);
  // Asks the display strings of the tokens from piece `first` to the last that
  // starts at position `end` or before it, those not asked before; false when
  // the delegate changed the value meanwhile (nothing is kept then).
  bool askDisplays(std::size_t first, NSUInteger end);
  ShownPiece shown(const Piece& piece, std::size_t index) const;
  std::size_t objectIndex(std::size_t pieceIndex) const;
  // The objects of a range of positions, as copy hands them out (a partly
  // covered text piece gives an object for its covered characters).
  std::vector<Ref<NSObject>> objectsInRange(NSRange range);
  NSRange selection() const;
  void setSelection(NSRange range);
  void endTyping();
  // Replaces the positions of `range` with `inserted`; returns the caret after them.
  NSUInteger replaceRange(NSRange range, const std::vector<Ref<NSObject>>& inserted);
  void reloadFromBinding();
  // Notes a change of the positions [from, oldEnd), which are now [from, newEnd).
  void noteChange(NSUInteger from, NSUInteger oldEnd, NSUInteger newEnd);
  void noteEverythingChanged();
  // Undo: registers a step that puts `removed` back in place of the positions
  // [start, start + width); the step of a run of typing stays open to grow.
  std::shared_ptr<TextStep> recordEdit(NSUInteger start, NSUInteger width, std::vector<Ref<NSObject>> removed,
                                       NSRange selectionBefore);
  void applyStep(const TextStep& step);
  // Asks the delegate about every object again when it is not the one that
  // answered (another was set, or it went); returns the pieces.
  Pieces& asked();
  void askAgain();

  std::unique_ptr<Pieces> pieces_;
  bool typing_ = false;          // a piece is being typed
  std::size_t typingIndex_ = 0;  // its index among the pieces
  std::wstring typingText_;
  std::shared_ptr<TextStep> typingStep_;  // the undo step that the run of typing grows
  std::uint64_t typingStepCount_ = 0;     // the undo manager's change count when it was last grown
  std::uint64_t contentVersion_ = 0;
  struct Change {
    std::uint64_t version;
    NSUInteger from, oldEnd, newEnd;
  };
  std::vector<Change> changes_;             // the last changes, oldest first
  std::uint64_t everythingAt_ = 0;          // the version of the last change of everything
  const NSObject* askedAddress_ = nullptr;  // the delegate that answered for the pieces
  WeakRef<NSObject> askedDelegate_;
  bool endedPiece_ = false;  // a token-ending character was typed at the caret
  bool userEdited_ = false;  // the user changed the value during this editing
  // The selection as the last extension left it, and the end that it kept.
  NSRange extendedSelection_{NSNotFound, 0};
  NSUInteger anchor_ = 0;
  Ref<NSCharacterSet> tokenizingSet_;
  NSTokenStyle tokenStyle_ = NSTokenStyleDefault;
  Ref<NSTextView> editor_;
  WeakRef<NSObject> boundObject_;
  std::wstring boundKeyPath_;
};
