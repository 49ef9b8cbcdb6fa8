// Field objects of the drawing database: a field's code with its sub-fields, its
// evaluated text, its named values, and copying a field.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/database/DbObject.h>
#include <tqhost/database/FieldValue.h>

class TqDbField;

// Copies source into target: its code with copies of its sub-fields (in memory
// when target is), its evaluated text and its values. Target's earlier sub-fields
// leave it as in setFieldCode. kInvalidInput when either is null; copying a field
// into itself changes nothing.
TQHOST_API int tqdbCopyField(const TqDbField* source, TqDbField* target);

// A field: live text that the database evaluates. Its code is text in which
// sub-fields are embedded, each written as the start marker, the sub-field's own
// code and the end marker (see FieldMarkers.h). The sub-fields are fields of their
// own, held by this one.
//
// Made with `new TqDbField` (the class's own allocation) and deleted through the
// virtual destructor by whoever owns it: a field in memory that belongs to nobody
// belongs to its maker until it is written into a parent's code or attached to an
// object, whereupon its new holder (or the holder's database) owns it.
//
// A sub-field that leaves its parent's code is never freed at once, since a
// wrapper elsewhere may still name it: in a database it becomes erased (its id
// stays valid, it is no longer opened) and goes with the database; in memory it
// stays with its parent, usable as it is, until the parent goes.
class TQHOST_API TqDbField : public TqDbObject {
public:
  // Flags of getFieldCode and setFieldCode, combined by OR.
  static constexpr int kEvaluatedText = 0x2;     // the evaluated text, not the code
  static constexpr int kAddMarkers = 0x8;        // the code wrapped in the markers
  static constexpr int kInnerCode = 0x10;        // the code as it stands inside another code
  static constexpr int kChildReferences = 0x40;  // each sub-field written as a reference
  static constexpr int kChildFieldList = 0x800;  // the sub-fields handed out in a child list
  static constexpr int kTakeChildren = 0x100;    // setFieldCode: the listed children become the sub-fields
  // getFieldCode (kChildFieldList | kChildReferences | kInnerCode, list, 1): the
  // code with one reference per sub-field and the sub-fields in the list.
  static constexpr int kCodeWithReferences = kChildFieldList | kChildReferences | kInnerCode;  // 2128
  // getFieldCode (kAddMarkers | kInnerCode): the form written inside a parent's code.
  static constexpr int kCodeForParent = kAddMarkers | kInnerCode;  // 24

  // An empty field: empty code, empty evaluated text, no values.
  TqDbField();
  ~TqDbField() override;

  static const TqRxClass* desc();
  const TqRxClass* isA() const override;
  // The object as a field, or null.
  static TqDbField* cast(TqDbObject* object);

  // The field's text, in a buffer of the field's own that stays valid until the
  // next getFieldCode on this field or its deletion (copy it at once):
  // - kEvaluatedText: the text the field holds since it was last evaluated;
  // - kChildFieldList: the code with one reference per sub-field (FieldMarkers.h)
  //   and, in `children` (appended to; nothing is listed when it is null), the
  //   sub-fields in the order of their references; with openMode 1 the sub-fields
  //   that live in a database are handed out open for write, for the caller to close;
  // - otherwise the code with every sub-field written out, wrapped in the markers
  //   when kAddMarkers is set.
  const wchar_t* getFieldCode(int flags, TqArray<TqDbField*>* children = nullptr, int openMode = 0);

  // Sets the code and evaluates the field. A null code counts as empty; the
  // character that references are made with (FieldMarkers.h) never enters a code
  // and is replaced by U+FFFD.
  // - With a child list (even an empty one), the sub-fields are exactly the listed
  //   children, each at the place where its own code (the kCodeForParent form)
  //   stands; everything else is text, markers included. Null entries are
  //   skipped. With `childOffsets` (one entry per entry of the list, null entries
  //   included) the k-th child stands where its offset says, when its code begins
  //   there and after the place of the child before it; otherwise, and without
  //   offsets, its code is looked for from the end of the place before it, left
  //   to right, so that a text repeating a child's code ahead of it would take
  //   the child's place. Every listed child is taken over: a child that lives in
  //   a database and is open is closed once; a child in memory that belongs to
  //   nobody, or that is one of this field's own, is held as it is; a child that
  //   belongs elsewhere (another parent, another database, or this field or a
  //   field holding it) is left where it is and a copy of it takes its place, as
  //   does the second listing of one child. A child whose code is not found in
  //   the code is taken over without a place (it leaves, as below), or, when it
  //   belongs elsewhere, only closed.
  //   When a placed child would nest deeper than kMaxNesting, nothing changes and
  //   the result is kTooDeep: no child is taken over (children handed in open are
  //   closed all the same), and the code stays as it was.
  // - Without a child list, every balanced pair of markers at the top of the code
  //   becomes a new sub-field with the code between them, read in the same way
  //   (markers are paired left to right, innermost first); unpaired markers are
  //   text, and so are pairs nested deeper than kMaxNesting. In a run of `<`
  //   just before a backslash the markers are taken from the run's end, so
  //   that text `<` written before a sub-field (`A<<<\TqFileName>>`) reads back
  //   as text; a `>` after a sub-field's end marker is text likewise. Reading
  //   takes time linear in the code's length, however many sub-fields it holds.
  // Sub-fields that the new code no longer holds leave the field (see above).
  // kOk, or kTooDeep as said.
  int setFieldCode(const wchar_t* code, int flags = kTakeChildren, const TqArray<TqDbField*>* children = nullptr,
                   const TqArray<std::int32_t>* childOffsets = nullptr);

  // Evaluates the field and its sub-fields, innermost first, with `database` for
  // the drawing's file name and properties (null: the field's own database, else
  // the working database). The context is not used. numFound and numEvaluated,
  // when not null, receive the number of fields looked at and evaluated.
  int evaluate(int context, TqDbDatabase* database, int* numFound = nullptr, int* numEvaluated = nullptr);

  // Stores a copy of value under key (replacing one stored before); kInvalidInput for a null key.
  int setData(const wchar_t* key, const TqFdFieldValue& value);
  // Copies the value stored under key; kKeyNotFound when there is none.
  int getData(const wchar_t* key, TqFdFieldValue& value) const;

  // How deep sub-fields nest below a top field at most.
  static constexpr int kMaxNesting = 32;

private:
  friend struct TqDbObjectAccess;
  friend int tqdbCopyField(const TqDbField* source, TqDbField* target);

  // One piece of the code: a run of text, or a sub-field.
  struct Segment {
    std::wstring text;
    TqDbField* child = nullptr;
  };

  // A code made on the side before it becomes the field's: its pieces, the
  // fields made for it (owned here until it is installed, deleted with it when
  // it is not), the listed children taken over without a place, and the
  // children handed in open, to close once it is installed.
  struct NewCode {
    std::vector<Segment> segments;
    std::vector<std::unique_ptr<TqDbField>> made;
    std::vector<TqDbField*> unplaced;
    std::vector<TqDbField*> toClose;
    // Text pieces that the new code takes from the field's current code: the
    // index of the new piece, and of the current one.
    std::vector<std::pair<std::size_t, std::size_t>> borrowed;
  };

  void forgetHeld(TqDbObject* held) override;
  // The code, with every sub-field written out.
  void appendCode(std::wstring& out, bool withMarkers) const;
  // The length of what appendCode writes.
  std::size_t codeLength(bool withMarkers) const;
  // The code wrapped in the markers (the kCodeForParent form), made when it is
  // not known.
  const std::wstring& codeForParent() const;
  // This field's code changed: the wrapped codes of this field and of every
  // field holding it are no longer known.
  void codeChanged() noexcept;
  void appendReferenceCode(std::wstring& out, TqArray<TqDbField*>* children, int openMode);
  // A start marker of an inline code and the end of its pair (just after the
  // end marker), npos when it has none.
  struct MarkerPair {
    std::size_t start;
    std::size_t end;
  };
  // The start markers of an inline code in the order of the code, each with the
  // end of its pair: ends are paired from left to right, each with the nearest
  // open start; markers that find no partner are text. In a run of `<` that a
  // field's backslash follows, the markers are counted from the run's end, so
  // that the field begins at the run's last two characters and a `<` left over
  // before them is text; in a run of `>`, they are counted from its start, so
  // that a `>` after a sub-field's end marker is text.
  static std::vector<MarkerPair> pairMarkers(std::wstring_view code);
  // Appends the pieces of a code without a child list to `out`, making new sub-fields.
  static void readInlineCode(std::wstring_view code, int levelsLeft, NewCode& out);
  // Appends the pieces of the part [from, to) of a code whose markers `pairs`
  // pairs, from the pair `next` on (which it moves past those it used).
  static void readInlinePart(std::wstring_view code, std::size_t from, std::size_t to, int levelsLeft,
                             const std::vector<MarkerPair>& pairs, std::size_t& next, NewCode& out);
  // Builds the pieces of a code with a child list; false (and nothing changed
  // but the closes) when a child would nest too deep.
  bool placeChildren(std::wstring_view code, const TqArray<TqDbField*>& children,
                     const TqArray<std::int32_t>* childOffsets, NewCode& out);
  // Makes the new code the field's: new sub-fields are taken over, and those
  // that are no longer there leave. What can fail (out of memory) comes first,
  // so that when it fails the field is as it was and `code` still owns its fields.
  void installCode(NewCode& code);
  void copyContentsFrom(const TqDbField& source);
  // A copy of this field with copies of its sub-fields, in memory.
  TqDbField* deepCopy() const;
  void evaluateTree(TqDbDatabase* database, int& found);
  // The evaluated text of a field of these pieces, its sub-fields evaluated first.
  static std::wstring evaluatedText(const std::vector<Segment>& segments, TqDbDatabase* database, int& found);
  int nestingDepth() const;  // sub-field levels above this field
  int treeHeight() const;    // sub-field levels below this field (kept until the code changes)

  // The members that passes over a parent's sub-fields read come first.
  std::vector<Segment> segments_;
  std::wstring evaluated_;
  // The code wrapped in the markers, as a parent's code holds it, kept from one
  // getFieldCode to the next while neither this field's code nor that of a
  // sub-field at any level below it changes (a parent writes its sub-fields'
  // codes this way, over and over, at every write of its own).
  mutable std::wstring parentForm_;
  mutable bool parentFormKnown_ = false;
  mutable int height_ = -1;  // treeHeight once known; -1 until then
  // The mark of the last write of a code with a child list that placed this
  // field, or took it over without a place (see placeChildren).
  std::uint64_t placing_ = 0;
  // The fields made just before and just after this one that are still
  // alive (the host's count of live fields).
  TqDbField* older_ = nullptr;
  TqDbField* newer_ = nullptr;
  std::map<std::wstring, TqFdFieldValue> data_;
  std::wstring buffer_;  // what getFieldCode hands out
};
