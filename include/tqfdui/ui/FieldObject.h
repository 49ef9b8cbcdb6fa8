// TqOCField: a field as the user interface sees it, a toolkit object that owns a
// field wrapper and gives and takes the field's text as a list of tokens.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <memory>

#include <tqfdui/fieldcode/FieldItem.h>
#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/toolkit/FoundationTypes.h>
#include <tqhost/toolkit/NSObject.h>

class NSArray;
class NSMutableArray;
class NSString;

// A field object owns its wrapper (deleted with the object) and never the host
// field behind it. Its tokens are strings (text pieces) and field objects
// (sub-fields); any other object in a token list is ignored. Made with
// alloc<TqOCField>()->initWithPointer(wrapper).
class TQFD_API TqOCField : public NSObject {
public:
  TqOCField();

  // Takes over the wrapper; returns the object. A null wrapper releases the
  // object and gives nil.
  TqOCField* initWithPointer(TqField* wrapper);

  // The text the host holds for the field, on one line; empty when the field
  // cannot be opened. Not owned by the caller.
  NSString* evaluatedText();
  // The field's code as it is written inside a parent's code; empty when the
  // field cannot be opened. Not owned by the caller.
  NSString* fieldCodeText();
  // Evaluates the field with the host's working database; nothing happens when
  // the field cannot be opened.
  void updateField();

  // A new mutable array of the field's tokens, not owned by the caller: a string
  // per text run and a new field object (with a new wrapper) per sub-field, so
  // two calls never share a sub-field object. Empty when the field cannot be opened.
  NSMutableArray* fieldTokens();
  // Writes the tokens into the field as its code (sub-fields missing from the list
  // leave the field) and sets isModified, even when the field cannot be opened.
  // A nil array writes nothing and leaves isModified as it was.
  void setFieldTokens(NSArray* tokens);
  // As setFieldTokens; true when the host took the code, which it evaluates
  // as it does so (with the field's own database, the working one for a field
  // in memory). False when nothing was written: nil tokens, a field that
  // cannot be opened, tokens the host refuses, or out of memory.
  bool writeFieldTokens(NSArray* tokens);
  // Replaces the character positions of the range (a sub-field counts one
  // position) with the tokens, leaving isModified as it was. Location and length
  // are cut to their low 32 bits and read as signed. True when the field was
  // written; false, and nothing changes, for nil or an empty array, a field that
  // cannot be opened, or tokens the host refuses (a sub-field that would nest
  // deeper than the host allows); their fields are then not taken over.
  bool insertField_atCharacterIndex(NSArray* tokens, NSRange range);

  // The wrapper, still owned by the object; never null for an initialised object.
  TqField* getPointer() const noexcept { return mPtr.get(); }

  // A new field object of an in-memory copy of the field, owned by the caller,
  // with isModified false; nil when the field cannot be opened. The copy of the
  // host field belongs to nobody until it is written into a parent's code or
  // deleted by whoever keeps it.
  NSObject* copyWithZone(NSZone* zone) override;

  bool isModified() const noexcept { return mIsModified; }
  void setIsModified(bool modified) noexcept { mIsModified = modified; }

  // Appends to items (not cleared first), for each token in order: a field item
  // referring to a field object's wrapper (which stays the token's), or a text
  // item copying a string's characters; other objects add nothing. Nil tokens or
  // a null list do nothing.
  static void convertFieldTokens_toFieldItems(NSArray* tokens, TqFieldItemArray* items);

protected:
  // Deletes the wrapper; the host field stays where it is.
  ~TqOCField() override;

private:
  std::unique_ptr<TqField> mPtr;  // the field's wrapper, owned
  bool mIsModified = false;       // set by setFieldTokens
};
