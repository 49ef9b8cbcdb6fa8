// The optional methods of a token field's delegate, one interface each: a
// delegate implements those it wants, and the token field finds them with a
// cast. NSTokenFieldDelegate gathers them all.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/FoundationTypes.h>

class NSArray;
class NSMenu;
class NSObject;
class NSPasteboard;
class NSString;
class NSTokenField;

// Token styles, as the delegate returns them.
enum NSTokenStyle : NSUInteger {
  NSTokenStyleDefault = 0,  // the field's own style
  NSTokenStyleNone = 1,     // plain text, drawn without a token frame
  NSTokenStyleRounded = 2,  // a rounded token
  NSTokenStyleSquared = 3,
  NSTokenStylePlainSquared = 4,
};

// The text shown for a represented object. Nil: the object's description (a
// string shows as itself).
class TQHOST_API NSTokenFieldDisplayStringForRepresentedObject {
public:
  virtual ~NSTokenFieldDisplayStringForRepresentedObject();
  virtual NSString* tokenField_displayStringForRepresentedObject(NSTokenField* tokenField, NSObject* object) = 0;
};

// The style of a represented object's token. Without it every object gets the
// field's tokenStyle.
class TQHOST_API NSTokenFieldStyleForRepresentedObject {
public:
  virtual ~NSTokenFieldStyleForRepresentedObject();
  virtual NSTokenStyle tokenField_styleForRepresentedObject(NSTokenField* tokenField, NSObject* object) = 0;
};

// The text the user edits in place of a represented object; nil: the object
// cannot be edited as text. Without it a string edits as itself and other
// objects cannot be edited.
class TQHOST_API NSTokenFieldEditingStringForRepresentedObject {
public:
  virtual ~NSTokenFieldEditingStringForRepresentedObject();
  virtual NSString* tokenField_editingStringForRepresentedObject(NSTokenField* tokenField, NSObject* object) = 0;
};

// The represented object for text the user typed or edited. Without it, or
// when it returns nil, the text (a string) is the represented object.
class TQHOST_API NSTokenFieldRepresentedObjectForEditingString {
public:
  virtual ~NSTokenFieldRepresentedObjectForEditingString();
  virtual NSObject* tokenField_representedObjectForEditingString(NSTokenField* tokenField, NSString* editingString) = 0;
};

// Copy: writes the chosen represented objects on the pasteboard; true when it
// did. Without it, or when it returns false, the field writes the objects'
// display strings, run together, as plain text.
class TQHOST_API NSTokenFieldWriteRepresentedObjectsToPasteboard {
public:
  virtual ~NSTokenFieldWriteRepresentedObjectsToPasteboard();
  virtual bool tokenField_writeRepresentedObjects_toPasteboard(NSTokenField* tokenField, NSArray* objects,
                                                               NSPasteboard* pasteboard) = 0;
};

// Paste: the represented objects to insert at the selection; nil pastes
// nothing. Without it the field pastes the plain text of the pasteboard as if
// typed.
class TQHOST_API NSTokenFieldReadFromPasteboard {
public:
  virtual ~NSTokenFieldReadFromPasteboard();
  virtual NSArray* tokenField_readFromPasteboard(NSTokenField* tokenField, NSPasteboard* pasteboard) = 0;
};

// Whether a represented object's token has a context menu. Without it no token has one.
class TQHOST_API NSTokenFieldHasMenuForRepresentedObject {
public:
  virtual ~NSTokenFieldHasMenuForRepresentedObject();
  virtual bool tokenField_hasMenuForRepresentedObject(NSTokenField* tokenField, NSObject* object) = 0;
};

// The context menu of a represented object's token; nil: none.
class TQHOST_API NSTokenFieldMenuForRepresentedObject {
public:
  virtual ~NSTokenFieldMenuForRepresentedObject();
  virtual NSMenu* tokenField_menuForRepresentedObject(NSTokenField* tokenField, NSObject* object) = 0;
};

// Every optional method, for a delegate that implements them all.
class TQHOST_API NSTokenFieldDelegate : public NSTokenFieldDisplayStringForRepresentedObject,
                                        public NSTokenFieldStyleForRepresentedObject,
                                        public NSTokenFieldEditingStringForRepresentedObject,
                                        public NSTokenFieldRepresentedObjectForEditingString,
                                        public NSTokenFieldWriteRepresentedObjectsToPasteboard,
                                        public NSTokenFieldReadFromPasteboard,
                                        public NSTokenFieldHasMenuForRepresentedObject,
                                        public NSTokenFieldMenuForRepresentedObject {
public:
  ~NSTokenFieldDelegate() override;
};
