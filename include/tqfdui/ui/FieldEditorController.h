// TqOCFdFieldEditorController: the controller of a token-field editor for the
// text of one field, with its commands, context menus and copy and paste.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqfdui/ui/FieldTokenField.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObjectController.h>
#include <tqhost/toolkit/NSTokenFieldDelegate.h>
#include <tqhost/toolkit/Ref.h>
#include <tqhost/toolkit/Selector.h>

class NSArray;
class NSEvent;
class NSMenu;
class NSMenuItem;
class NSMutableArray;
class NSPasteboard;
class NSTokenField;
class TqOCField;

// The controller's content is the field object being edited; it is the token
// field's delegate, turns the tokens the user leaves into the field's code (the
// commit), tells its target after each commit, and carries out the field
// commands of the context menus.
//
// The observable key "fieldTokens" is the content's tokens: setContent and
// insertField announce it (and so does convertFieldToText, whose token becomes
// text), so that a token field bound to it reloads. A bound token field hands
// the tokens the user leaves back through setValue_forKey, which commits them.
//
// The interface that makes the controller connects the token field once, as the
// outlet "fieldEditor" (setValue_forKey), and makes the controller its delegate.
//
// What the screen shows is what the stored code reads back as: after the token
// field hands its tokens back, and after each command that changes the field
// (edit, update, convert), the token field is shown the content's tokens read
// again, so that text that forms a field code shows as its token.
//
// Undo. Each change of the content that the user makes (the hand-back at the
// end of editing, inserting, pasting field tokens, the commands) is a step of
// the token field's undo manager that puts back the field's code and
// sub-fields as they were before it (from an in-memory copy); it takes the
// place of the token field's own text steps since the last change, which it
// covers.
class TQFD_API TqOCFdFieldEditorController : public NSObjectController,
                                             public NSTokenFieldDelegate,
                                             public TqOCFdUiTokenFieldMenuForEventAtIndex {
public:
  TqOCFdFieldEditorController();

  // Initialises an alloc'd controller without content; returns it.
  TqOCFdFieldEditorController* init();
  // Initialises an alloc'd controller and sets the content as setContent does
  // (an object that is not a TqOCField is refused); returns it.
  TqOCFdFieldEditorController* initWithContent(NSObject* content);

  // Holds a field object as the content, announcing "fieldTokens" around the
  // change. Nil, or an object that is not a TqOCField, is ignored silently: the
  // content stays and nothing is announced.
  void setContent(NSObject* content) override;

  // The content's tokens (a new array, not owned by the caller); nil without content.
  NSArray* fieldTokens();
  // The commit: writes the tokens into the content, evaluates it, then sends
  // didEditAction to the target, with the controller as argument, when both are
  // set and the target responds to it. Without content, or for nil tokens,
  // nothing happens. Announces nothing.
  void setFieldTokens(NSArray* tokens);

  // Sets the selection of the token field's editor; nothing when it is not being edited.
  void setSelectedRange(NSRange range);
  // The selection of the token field's editor. When it is not being edited it
  // first becomes the first responder of its window and the caret goes to 0.
  // {0, 0} when there is no token field or it cannot be edited.
  NSRange selectedRange();

  // Actions of the menus (the sender is the chosen menu item).
  // Opens the field dialog for a new field and inserts it at the caret, which
  // then stands after it. What the widget shows is committed first, and the
  // caret is counted in what that commit wrote. A new field that the content
  // cannot take (its field cannot be opened, or the host refuses a field nested
  // too deep) is deleted, with the failure message shown.
  void insertField(NSObject* sender);
  // Opens the field dialog on the sub-field of the item's token, in a
  // transaction of the current document, then commits.
  void editField(NSObject* sender);
  // Evaluates the sub-field of the item's token, then commits.
  void updateField(NSObject* sender);
  // Puts the evaluated text of the item's token in place of that very token
  // (found by identity) and commits; a token no longer shown changes nothing.
  void convertFieldToText(NSObject* sender);

  // Token field delegate: a string shows as itself, a field object as its
  // evaluated text, anything else as nil.
  NSString* tokenField_displayStringForRepresentedObject(NSTokenField* tokenField, NSObject* object) override;
  // Plain text (1) for a string, a rounded token (2) for a field object, the
  // field's default (0) for anything else.
  NSTokenStyle tokenField_styleForRepresentedObject(NSTokenField* tokenField, NSObject* object) override;
  // Nil for a field object (a field token is never edited as text); a string as
  // itself; nil for any other object, which has no text to edit.
  NSString* tokenField_editingStringForRepresentedObject(NSTokenField* tokenField, NSObject* object) override;
  // The typed string itself: typed text stays text and never becomes a field.
  NSObject* tokenField_representedObjectForEditingString(NSTokenField* tokenField, NSString* editingString) override;

  // Copy: the field pasteboard takes copies of the field tokens and the strings
  // themselves (its earlier field copies are deleted first); the pasteboard is
  // declared with the marker type and plain text and gets the tokens' texts run
  // together. True when the text was stored.
  bool tokenField_writeRepresentedObjects_toPasteboard(NSTokenField* tokenField, NSArray* objects,
                                                       NSPasteboard* pasteboard) override;
  // Paste: with the marker type offered, fresh copies of the field pasteboard's
  // tokens, which are inserted into the content at the selection as well (what
  // the widget shows is committed first, and the selection is counted in what
  // that commit wrote); nil, with the failure message shown, when the content's
  // host refuses them (a sub-field nested too deep). Else the plain text as one
  // text piece; else nil (nothing is pasted).
  NSArray* tokenField_readFromPasteboard(NSTokenField* tokenField, NSPasteboard* pasteboard) override;

  // Context menus: only a field token has one.
  bool tokenField_hasMenuForRepresentedObject(NSTokenField* tokenField, NSObject* object) override;
  // A new menu (not owned by the caller) with the edit, update and convert
  // entries for a field token; nil for any other object.
  NSMenu* tokenField_menuForRepresentedObject(NSTokenField* tokenField, NSObject* object) override;
  // Adds a separator and the insert entry right after the item titled exactly
  // "Paste", or at the end when there is none; returns the menu.
  NSMenu* tqOCFdUiTokenField_menu_forEvent_atIndex(TqOCFdUiTokenField* tokenField, NSMenu* menu, NSEvent* event,
                                                   NSUInteger charIndex) override;
  // A new menu item (not owned by the caller) titled with the library's string
  // resource (every "&" removed; empty when the resource is missing), with the
  // action, an empty key equivalent, the controller as target and the object
  // (may be nil) as represented object.
  NSMenuItem* createMenuItem_withObject_withSelector(std::uint32_t resourceId, NSObject* object, SEL action);

  SEL didEditAction() const noexcept { return mDidEditAction; }
  void setDidEditAction(SEL action) noexcept { mDidEditAction = action; }
  // The target, not retained: nil when unset or gone.
  NSObject* target() const noexcept { return mTarget.get(); }
  void setTarget(NSObject* target) { mTarget = target; }
  // The token field; nil until the interface connects it, or once it has gone.
  TqOCFdUiTokenField* fieldEditor() const noexcept { return mFieldEditor.get(); }

  // "fieldTokens", "fieldEditor" and "target"; other keys as the base controller.
  NSObject* valueForKey(std::wstring_view key) override;
  // "fieldTokens" commits an array (anything else is ignored); "fieldEditor"
  // connects a TqOCFdUiTokenField when none is connected yet; "target" sets the
  // target; other keys as the base controller.
  void setValue_forKey(NSObject* value, std::wstring_view key) override;

  // insertField:, editField:, updateField: and convertFieldToText:; the toolkit
  // reaches it through the virtual table when an action is sent.
  TQFD_LOCAL const NSActionTable& actions() const override;

protected:
  ~TqOCFdFieldEditorController() override;

private:
  // A copy of the content (its code and sub-fields) to put back.
  class Saved;
  TQFD_LOCAL std::shared_ptr<Saved> saveContent();
  // Registers the step that puts `saved` back, unless the content's code is
  // still what was saved; the token field's text steps go.
  TQFD_LOCAL void recordChange(const std::shared_ptr<Saved>& saved);
  TQFD_LOCAL void putBack(const std::shared_ptr<Saved>& saved);
  // Shows the token field the content's tokens read again.
  TQFD_LOCAL void reloadTokens();
  // The tokens with each text piece that holds a field code between the
  // markers read as the code would be: its text and new in-memory sub-fields,
  // which are also put in `made`.
  TQFD_LOCAL static NSArray* tokensAsReadBack(NSArray* tokens, NSMutableArray* made);

  // The content as a field object; nil when none is set.
  TQFD_LOCAL TqOCField* contentField() const;
  // The token field's represented objects now (typed text included); nil without a token field.
  TQFD_LOCAL NSArray* shownTokens();
  // The field object that a command's sender (a menu item) carries; null for anything else.
  TQFD_LOCAL static TqOCField* tokenOfSender(NSObject* sender);

  WeakRef<NSObject> mTarget;
  SEL mDidEditAction;
  WeakRef<TqOCFdUiTokenField> mFieldEditor;
};
