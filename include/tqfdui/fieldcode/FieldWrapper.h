// The field wrapper: the library's handle on one host field, with the splitting
// and writing of its code and the insertion of items into its text.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstddef>
#include <cstdint>

#include <tqfdui/fieldcode/FieldItem.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/ObjectId.h>

class TqDbDatabase;

// A handle on a host field that lives either in memory (held by pointer) or in a
// drawing database (held by id, opened and closed around each use). The wrapper
// never owns the field: deleting it leaves the field as it was. A field held by
// pointer must outlive the wrapper's uses of it.
class TQFD_API TqField {
public:
  // An empty wrapper: it holds no field.
  TqField() = default;
  TqField(const TqField&) = delete;
  TqField& operator=(const TqField&) = delete;
  // Does nothing to the field.
  virtual ~TqField();

  // Wrappers live in the library's store of small blocks, beside the items
  // that refer to them.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

  // Holds the field: by id when it lives in a database, by pointer otherwise. A
  // null field keeps what was held.
  void attach(TqDbField* field);
  // Holds the field with a valid id; an id that is not valid keeps what was held.
  void attach(TqDbObjectId id);
  // Holds nothing.
  void detach();
  // The field's id: that of the held pointer's field once it has joined a
  // database, else the held id; TqDbObjectId::kNull when neither is valid.
  TqDbObjectId objectId() const;
  // The field ready for use: a field in memory as it is, a field in a database
  // opened for write (erased ones are not opened). A field held by pointer that
  // has joined a database since is from now on held by its id. Null when nothing
  // is held or the open fails. The caller ends the use with closeObject.
  TqDbField* openObject();
  // Closes the field when it is not null and lives in a database; a field in
  // memory is never closed.
  void closeObject(TqDbField* field) const;
  // The field held by pointer (one that lived in memory when it was attached);
  // null when an id or nothing is held. Nothing is opened: it serves to ask for
  // the field's memory ahead of a use.
  const TqDbField* heldPointer() const noexcept { return fieldPtr; }

  // None of the functions below lets an exception out: when memory runs out,
  // each gives the result it gives for a field that cannot be opened, and
  // changes nothing.

  // The text the host holds for the field, on one line ("\r\n" and then "\n"
  // each become a blank); "" when the field cannot be opened. It does not evaluate.
  CStdStr evaluatedText();
  // The field's code as it is written inside a parent's code; "" when the field
  // cannot be opened.
  CStdStr fieldCodeText();
  // Evaluates the field with the database (its status is not looked at); nothing
  // happens when the field cannot be opened.
  void updateField(TqDbDatabase* database);
  // A new wrapper (the caller's) of a new in-memory copy of the field, which
  // belongs to nobody until it is written into a parent's code or deleted by
  // whoever holds it. Null when the field cannot be opened.
  TqField* clone();

  // Replaces the list's items with the items of the field's code: text runs and
  // field items whose new wrappers belong to the caller. A field that cannot be
  // opened (or memory runs out) leaves the list as it was; an empty code leaves
  // it empty.
  void getSubFields(TqFieldItemArray& items);
  // Writes the items into the field as its code, each item keeping its place and
  // its kind whatever the texts hold; sub-fields no longer listed leave the
  // field. False, and nothing changes, when the field cannot be opened or the
  // host refuses the code (a sub-field would nest deeper than the host allows).
  bool setSubFields(const TqFieldItemArray& items);
  // Appends to items the items of a code whose k-th accepted child reference
  // stands for children[k]. A reference beyond the end of the list, or for a null
  // entry, stays text (a null entry still counts as taken). The database children
  // that references took are closed (the host hands them out open). Out of
  // memory appends nothing and closes nothing.
  static void fieldItemsFromCode(TqFieldItemArray& items, const CStdStr& code, const TqArray<TqDbField*>& children);
  // Appends the items' code to code and the sub-fields, in order, to children:
  // text as it is, a field item as its wrapper's code and its opened field (a
  // database field stays open for the host to take over; a wrapper that cannot
  // open adds no code and a null entry). Items of other types, and field items
  // without a wrapper, are skipped. Out of memory leaves code and children as
  // they were, with nothing left open.
  static void fieldItemsToCode(const TqFieldItemArray& items, CStdStr& code, TqArray<TqDbField*>& children);

  // Replaces the character positions [start, start + length) of the field's text
  // (a text item counts its characters, a field item one position) with copies
  // of newItems; their wrappers stay the caller's. A range outside the text
  // removes nothing there; when no item ends at the start, the new items go
  // first; a negative length counts as 0. True when the field was written;
  // false, with the field unchanged, when newItems is empty, the field cannot be
  // opened or the host refuses the new code (a new sub-field would nest deeper
  // than the host allows) or memory runs out, and then the new sub-fields are
  // not taken over.
  bool insertField(const TqFieldItemArray& newItems, std::int32_t start, std::int32_t length);

private:
  // getSubFields, telling whether the items were read: false when the field
  // cannot be opened or memory ran out, with the list as it was.
  bool readSubFields(TqFieldItemArray& items);
  // The rest of insertField once the field's items are read; out of memory is thrown.
  bool rebuildAndWrite(const TqFieldItemArray& current, const TqFieldItemArray& newItems, std::int32_t start,
                       std::int32_t length);

  TqDbField* fieldPtr = nullptr;  // the field, when it lives in memory
  TqDbObjectId fieldObjectId;     // the field's id, when it lives in a database
};
