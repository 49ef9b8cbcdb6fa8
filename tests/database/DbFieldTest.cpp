// Field objects: codes and their sub-fields, the forms of getFieldCode, the
// hand-over of children, sub-fields that leave, and copies.
#include "DatabaseTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tqhost/database/FieldMarkers.h>

namespace {

using FieldCodes = DatabaseTest;
using FieldChildren = DatabaseTest;
using FieldCopies = DatabaseTest;

// Gives one level only: a sub-field nested deeper shows up inside its holder's code, not as an
// entry of its own. For `<<a<<b>>c>>` the list is the single code `a<<b>>c`.
std::vector<std::wstring> subCodes(const TqDbField* field) {
  std::vector<std::wstring> out;
  for (TqDbField* sub : TqHostTesting::subFields(field)) out.push_back(TqHostTesting::fieldCode(sub));
  return out;
}

// The text that stands for a child in the form with references. The tests below use type 3 with a
// position for children in memory, type 2 with a handle for children in a drawing, and type 1 to
// forge a reference by hand.
std::wstring ref(int type, unsigned number) { return TqHostTesting::referenceText(type, number); }

TEST_F(FieldCodes, ACodeWithoutAChildListReadsBalancedMarkersAsSubFields) {
  struct Case {
    const wchar_t* code;
    std::vector<std::wstring> subs;  // the codes of the top sub-fields
  };
  // An end marker closes the nearest start still open, so in `<<a<<b>>` it takes the second start.
  // In `<<<<<\TqDate>>>>` the run of five gives two starts, counted from its end, and one `<` is
  // left over: the outer sub-field's code is `<<\TqDate>>`, which holds `\TqDate` in turn.
  const Case cases[] = {
      {L"", {}},
      {L"plain text", {}},
      {L"<<a>>", {L"a"}},
      {L"x<<a>>y<<b>>z", {L"a", L"b"}},
      {L"<<a>><<b>>", {L"a", L"b"}},
      {L"<<a<<b>>c>>", {L"a<<b>>c"}},
      {L"<<", {}},
      {L">>", {}},
      {L"<<a", {}},
      {L"a>>", {}},
      {L">>a<<", {}},
      {L"<<a<<b>>", {L"b"}},  // the unpaired start stays text
      {L"<<a>>b>>", {L"a"}},
      {L"<<<a>>", {L"<a"}},  // markers pair from left to right
      {L"<<a>>>", {L"a"}},
      {L"<<>>", {L""}},
      // Before a field's backslash, a run of `<` gives its markers from its end:
      // a `<` left over is text before the field, not part of its code.
      {L"A<<<\\TqFileName>>", {L"\\TqFileName"}},
      {L"A<<<\\TqFileName>>>B", {L"\\TqFileName"}},
      {L"<<<<\\TqDate>>>>", {L"<<\\TqDate>>"}},  // an even run: a field whose code is a field
      {L"<<<<<\\TqDate>>>>", {L"<<\\TqDate>>"}},
      {L"<<<<\\TqDate>>", {L"\\TqDate"}},  // the first start finds no end: text
      {L"<<<<<\\TqDate>>", {L"\\TqDate"}},
      {L"x<<\\TqText \"<<<\\TqDate>>\">>y", {L"\\TqText \"<<<\\TqDate>>\""}},
      {L"<<<a\\b>>", {L"<a\\b"}},  // no backslash right after the run
      {L"<<a>>>>", {L"a"}},
      {L">>><<\\TqDate>>>>>", {L"\\TqDate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << TqUt::toUtf8(c.code));
    TqDbField* field = memoryField(c.code);
    EXPECT_EQ(TqHostTesting::fieldCode(field), c.code) << "the code reads back as it was given";
    EXPECT_EQ(subCodes(field), c.subs);
    delete field;
  }
}

TEST_F(FieldCodes, NestedSubFieldsOfAnInlineCodeKeepTheirOwnCodes) {
  // Each sub-field holds the sub-fields between its markers, at every level,
  // whatever stands around them; the code reads back as it was given.
  struct Case {
    const wchar_t* code;
    std::vector<std::wstring> tree;  // every sub-field's code, depth first, indented by its level
  };
  const Case cases[] = {
      {L"<<a<<b>>c<<d<<e>>f>>g>>h", {L"a<<b>>c<<d<<e>>f>>g", L" b", L" d<<e>>f", L"  e"}},
      {L"<<x <<a>> <<b", {L"a"}},
      {L"<<a>> <<b <<c>> <<d>> e>> <<", {L"a", L"b <<c>> <<d>> e", L" c", L" d"}},
      {L"<<<<<\\TqDate>>>>>> <<<\\TqFileName>>>", {L"<<\\TqDate>>", L" \\TqDate", L"\\TqFileName"}},
      {L"a >> << <<<b<<c>>>> <<", {L"<b<<c>>", L" c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << TqUt::toUtf8(c.code));
    TqDbField* field = memoryField(c.code);
    EXPECT_EQ(TqHostTesting::fieldCode(field), c.code);
    std::vector<std::wstring> tree;
    // A lambda has no name to call itself by, so it gets itself as an argument. Each code is
    // pushed before the walk goes below it, which gives the depth-first order of the table. The
    // level becomes leading spaces: `e` lies in `d<<e>>f`, which lies in the first sub-field, so
    // it is at level 2 and gets two spaces.
    auto walk = [&tree](auto& self, const TqDbField* f, int level) -> void {
      for (TqDbField* sub : TqHostTesting::subFields(f)) {
        tree.push_back(std::wstring(static_cast<std::size_t>(level), L' ') + TqHostTesting::fieldCode(sub));
        self(self, sub, level + 1);
      }
    };
    walk(walk, field, 0);
    EXPECT_EQ(tree, c.tree);
    delete field;
  }
}

TEST_F(FieldCodes, ALongCodeReadsWithEverySubFieldInItsPlace) {
  // Many sub-fields side by side and nested, with stray markers between them.
  std::wstring code;
  std::vector<std::wstring> tops;
  for (int i = 0; i < 20000; ++i) {
    // Indexes 0, 3, 6 and so on hold a date sub-field of their own, and the number in the text
    // tells them apart, so a sub-field read in the wrong place shows up in the comparison with
    // `tops`.
    std::wstring sub = i % 3 == 0 ? L"\\TqText \"" + std::to_wstring(i) + L" <<\\TqDate>>\"" : L"\\TqDate";
    // The stray `>>` finds no start open, and the lone `<` is parted from the next start by other
    // text. Both have to stay text without shifting the pair that follows them.
    code += i % 7 == 0 ? L"< >> " : L"t ";
    code += L"<<" + sub + L">>";
    tops.push_back(sub);
  }
  TqDbField* field = memoryField(code.c_str());
  EXPECT_EQ(TqHostTesting::fieldCode(field), code);
  std::vector<std::wstring> read = subCodes(field);
  EXPECT_EQ(read, tops);
  // Index 3 is a multiple of 3, so its code is `\TqText "3 <<\TqDate>>"` and it must hold the date
  // as its one sub-field.
  EXPECT_EQ(subCodes(TqHostTesting::subFields(field)[3]), (std::vector<std::wstring>{L"\\TqDate"}));
  delete field;
}

// Long codes one after another, each written back with its children and read
// in every form: what one long field leaves behind (the buffers the host keeps
// for the next long code) never shows in the next.
TEST_F(FieldCodes, LongCodesInTurnReadBackEachAsItIs) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::wstring code;
    std::wstring shown;
    const int count = 40000 - 9000 * round;  // each shorter than the one before
    for (int i = 0; i < count; ++i) {
      // The same item reads differently in each round: item 5 is 5, then 10, then 15. Text left
      // over from the round before would therefore not match by chance.
      const std::wstring word = std::to_wstring(i * (round + 1));
      code += L"run " + word + L" <<\\TqText \"" + word + L"\">> ";
      shown += L"run " + word + L" " + word + L" ";
    }
    std::unique_ptr<TqDbField> field(memoryField(code.c_str()));
    EXPECT_EQ(TqHostTesting::heldEvaluatedText(field.get()), shown);
    TqArray<TqDbField*> children(0, 8);
    // This call is made for its list: the children come out in the order of their places, and the
    // write below hands the same objects back along with the plain code, where each is found again
    // by its own code.
    const std::wstring withReferences = field->getFieldCode(TqDbField::kCodeWithReferences, &children);
    ASSERT_EQ(children.length(), count);
    EXPECT_EQ(withReferences.substr(0, 6), L"run 0 ");
    EXPECT_EQ(field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, &children), TqDb::kOk);
    EXPECT_EQ(field->getFieldCode(0), code);
    EXPECT_EQ(field->getFieldCode(TqDbField::kCodeForParent), L"<<" + code + L">>");
    EXPECT_EQ(field->getFieldCode(TqDbField::kEvaluatedText), shown);
    EXPECT_EQ(TqHostTesting::subFields(field.get()).size(), static_cast<std::size_t>(count));
  }
}

// Flags of 0 and kInnerCode give the plain code alike. The form for a parent adds the outer
// markers, and the evaluated text replaces each sub-field, markers included, by what it shows.
TEST_F(FieldCodes, GetFieldCodeGivesEachForm) {
  TqDbField* field = memoryField(L"a<<\\TqText \"b\">>c");
  EXPECT_STREQ(field->getFieldCode(0), L"a<<\\TqText \"b\">>c");
  EXPECT_STREQ(field->getFieldCode(TqDbField::kInnerCode), L"a<<\\TqText \"b\">>c");
  EXPECT_STREQ(field->getFieldCode(TqDbField::kCodeForParent), L"<<a<<\\TqText \"b\">>c>>");
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"abc");
  // The numbers themselves are pinned, so giving either constant another value fails here even
  // when all code that uses it by name still agrees.
  EXPECT_EQ(TqDbField::kCodeForParent, 24);
  EXPECT_EQ(TqDbField::kCodeWithReferences, 2128);
  delete field;
}

TEST_F(FieldCodes, TheCodeForAParentFollowsEveryChangeBelowIt) {
  // A field's code in the form a parent holds it is asked again and again; it
  // follows every change of the field and of any sub-field below it.
  auto forParent = [](TqDbField* f) { return std::wstring(f->getFieldCode(TqDbField::kCodeForParent)); };
  // Three levels, each asked for its code before anything changes. A text kept from these first
  // calls would be out of date after the changes below, at the changed field and at the fields
  // above it.
  TqDbField* top = memoryField(L"a<<b<<c>>d>>e");
  TqDbField* child = TqHostTesting::subFields(top)[0];
  TqDbField* grandchild = TqHostTesting::subFields(child)[0];
  EXPECT_EQ(forParent(top), L"<<a<<b<<c>>d>>e>>");
  EXPECT_EQ(forParent(child), L"<<b<<c>>d>>");
  EXPECT_EQ(forParent(grandchild), L"<<c>>");

  // The bare pointer is kept on purpose, not copied into a string. It has to be compared before
  // the child is asked for its code again, because that next call ends its life.
  const wchar_t* handedOut = child->getFieldCode(TqDbField::kCodeForParent);
  grandchild->setFieldCode(L"x <<y>>");
  EXPECT_STREQ(handedOut, L"<<b<<c>>d>>") << "what was handed out lasts until the next getFieldCode";
  EXPECT_EQ(forParent(child), L"<<b<<x <<y>>>>d>>");
  EXPECT_EQ(forParent(top), L"<<a<<b<<x <<y>>>>d>>e>>");
  EXPECT_STREQ(top->getFieldCode(0), L"a<<b<<x <<y>>>>d>>e");

  // The markers go together with the sub-field: the grandchild's code `x <<y>>` becomes `x `, with
  // nothing left where `<<y>>` stood, and the top field shows that two levels up.
  delete TqHostTesting::subFields(grandchild)[0];  // its holder forgets it
  EXPECT_EQ(forParent(top), L"<<a<<b<<x >>d>>e>>");

  TqDbField* source = memoryField(L"copied <<z>>");
  // The copy is written into the child itself, which keeps its place in the top field. The
  // grandchild is no longer among the child's sub-fields afterwards, so the checks from here on do
  // not use it.
  ASSERT_EQ(tqdbCopyField(source, child), TqDb::kOk);
  EXPECT_EQ(forParent(top), L"<<a<<copied <<z>>>>e>>");
  delete source;

  // A child whose code changed since its code was last asked is found at its new code.
  TqDbField* free = memoryField(L"c");
  EXPECT_EQ(forParent(free), L"<<c>>");
  free->setFieldCode(L"d");
  TqArray<TqDbField*> children(0, 8);
  children.append(free);
  // The search has to look for `<<d>>`, although `<<c>>` was the last form this child was asked
  // for. From here on the child belongs to the top field, so deleting the top field is enough.
  top->setFieldCode(L"x<<d>>y", TqDbField::kTakeChildren, &children);
  EXPECT_EQ(TqHostTesting::subFields(top), (std::vector<TqDbField*>{free}));
  EXPECT_EQ(forParent(top), L"<<x<<d>>y>>");
  delete top;

  // The same in a drawing, each field opened for its use.
  TqDbObjectId id = databaseField(L"<<p<<q>>>>");
  TqDbField* field = nullptr;
  ASSERT_EQ(tqdbOpenObject(field, id, nullptr, TqDb::kForWrite), TqDb::kOk);
  EXPECT_EQ(forParent(field), L"<<<<p<<q>>>>>>");
  TqDbField* inner = TqHostTesting::subFields(TqHostTesting::subFields(field)[0])[0];
  // A sub-field in a drawing is an object of its own and is opened by its own id before it is
  // written, while the outer field stays open. Closing it leaves only the outer field open for the
  // last check.
  ASSERT_EQ(tqdbOpenObject(inner, inner->objectId(), nullptr, TqDb::kForWrite), TqDb::kOk);
  inner->setFieldCode(L"r");
  inner->close();
  EXPECT_EQ(forParent(field), L"<<<<p<<r>>>>>>");
  field->close();
}

TEST_F(FieldCodes, CodeWithReferencesListsTheChildrenInOrder) {
  TqDbField* field = memoryField(L"a<<x>>b<<y>>c");
  TqArray<TqDbField*> children(0, 8);
  // Each reference takes the place of a sub-field with its markers, and the plain text around it
  // stays. Positions count from 0, so `<<x>>` becomes reference 0 and `<<y>>` reference 1.
  std::wstring code = field->getFieldCode(TqDbField::kCodeWithReferences, &children, TqDb::kForWrite);
  EXPECT_EQ(code, L"a" + ref(3, 0) + L"b" + ref(3, 1) + L"c") << "children in memory are named by position";
  ASSERT_EQ(children.length(), 2);
  EXPECT_EQ(children[0], TqHostTesting::subFields(field)[0]);
  EXPECT_EQ(children[1], TqHostTesting::subFields(field)[1]);
  // Without a list nothing is listed, but the references are written all the same.
  EXPECT_EQ(std::wstring(field->getFieldCode(TqDbField::kCodeWithReferences, nullptr, 1)), code);
  delete field;
}

TEST_F(FieldCodes, DatabaseChildrenAreReferencedByHandleAndHandedOutOpen) {
  TqDbObjectId id = databaseField(L"<<x>><<y>>");
  TqDbField* field = nullptr;
  tqdbOpenObject(field, id, nullptr, TqDb::kForRead);
  TqArray<TqDbField*> children(0, 8);
  std::wstring code = field->getFieldCode(TqDbField::kCodeWithReferences, &children, TqDb::kForWrite);
  ASSERT_EQ(children.length(), 2);
  EXPECT_EQ(code, ref(2, children[0]->objectId().handle()) + ref(2, children[1]->objectId().handle()));
  // The children come out open for write, and closing them falls to the caller here. Left open,
  // the first child could not have the open count of 0 that is checked after the second listing.
  for (TqDbField* child : children) {
    EXPECT_TRUE(child->isWriteEnabled());
    child->close();
  }
  TqArray<TqDbField*> unopened(0, 8);
  field->getFieldCode(TqDbField::kCodeWithReferences, &unopened, TqDb::kForRead);
  EXPECT_EQ(TqHostTesting::openCount(unopened[0]), 0) << "mode 0 hands the children out closed";
  field->close();
}

TEST_F(FieldCodes, TheReferenceTagNeverEntersACode) {
  // A reference written by hand into an ordinary code must not pass for one made by the host. The
  // tag is stored as U+FFFD, the replacement character, and what follows it is kept, so the
  // markers around it still make a sub-field.
  std::wstring code = L"a" + ref(1, 0) + L"b";
  TqDbField* field = memoryField(code.c_str());
  std::wstring stored = TqHostTesting::fieldCode(field);
  EXPECT_EQ(stored.find(kTqDbReferenceTag), std::wstring::npos);
  EXPECT_NE(stored.find(L'\xFFFD'), std::wstring::npos);
  // The forged reference is an ordinary sub-field with an ordinary code.
  EXPECT_EQ(subCodes(field), (std::vector<std::wstring>{L"\xFFFD\\_FldIdx 0"}));
  delete field;
}

TEST_F(FieldCodes, NestingStopsAtTheLimitAndTheRestStaysText) {
  std::wstring code;
  for (int i = 0; i < 40; ++i) code += L"<<";
  code += L"x";
  for (int i = 0; i < 40; ++i) code += L">>";
  TqDbField* field = memoryField(code.c_str());
  EXPECT_EQ(TqHostTesting::fieldCode(field), code);
  int depth = 0;
  // The walk goes down through the first sub-field at each level, starting from the top field,
  // which itself counts as 0. Of the 40 pairs only the outer kMaxNesting become fields, yet the
  // whole code reads back unchanged.
  for (const TqDbField* f = field; !TqHostTesting::subFields(f).empty(); f = TqHostTesting::subFields(f)[0]) ++depth;
  EXPECT_EQ(depth, TqDbField::kMaxNesting);
  delete field;
}

// How many levels of sub-fields lie below the field.
int heightOf(const TqDbField* field) {
  int height = 0;
  // A field without sub-fields gives 0, and each holder adds one to the tallest of its sub-fields:
  // `a<<b<<c>>d>>e` gives 2. The recursion goes no deeper than the nesting of the fields.
  for (const TqDbField* sub : TqHostTesting::subFields(field)) height = std::max(height, 1 + heightOf(sub));
  return height;
}

// The field at the bottom of a chain of first sub-fields.
const TqDbField* deepest(const TqDbField* field) {
  while (!TqHostTesting::subFields(field).empty()) field = TqHostTesting::subFields(field)[0];
  return field;
}

TEST_F(FieldCodes, TheDeepestLevelIsHeldAndTheNextStaysText) {
  // kMaxNesting pairs: every pair a sub-field, the deepest holding plain "x".
  TqDbField* atLimit = memoryField(TqHostTesting::nestedCode(TqDbField::kMaxNesting).c_str());
  EXPECT_EQ(heightOf(atLimit), TqDbField::kMaxNesting);
  EXPECT_EQ(TqHostTesting::fieldCode(deepest(atLimit)), L"x");
  // One pair more: as many levels, and the innermost pair is text in the deepest.
  TqDbField* beyond = memoryField(TqHostTesting::nestedCode(TqDbField::kMaxNesting + 1).c_str());
  EXPECT_EQ(heightOf(beyond), TqDbField::kMaxNesting);
  // The limit cuts from the inside: the outer pairs use up the levels, so it is the innermost pair
  // that is left as text, markers and all.
  EXPECT_EQ(TqHostTesting::fieldCode(deepest(beyond)), L"<<x>>");
  EXPECT_EQ(TqHostTesting::fieldCode(beyond), TqHostTesting::nestedCode(TqDbField::kMaxNesting + 1));
  delete atLimit;
  delete beyond;
}

TEST_F(FieldCodes, ManyUnpairedMarkersAreText) {
  // The run has room for 100,000 starts and holds no end at all. One level of recursion for each
  // start, or a new search to the end from each one, would make such a code very costly to read.
  std::wstring code(200000, L'<');
  TqDbField* field = memoryField(code.c_str());
  EXPECT_TRUE(TqHostTesting::subFields(field).empty());
  EXPECT_EQ(TqHostTesting::fieldCode(field), code);
  delete field;
}

TEST_F(FieldCodes, ValuesAreStoredAsCopies) {
  auto* field = new TqDbField;
  {
    // The value is gone when this block ends, before the field is asked for it. Reading 1 back
    // afterwards therefore shows that the field holds a copy and not a pointer to the caller's
    // object.
    TqFdFieldValue one(1);
    EXPECT_EQ(field->setData(L"KEY", one), TqDb::kOk);
  }
  EXPECT_EQ(field->setData(nullptr, TqFdFieldValue(2)), TqDb::kInvalidInput);
  TqFdFieldValue out;
  ASSERT_EQ(field->getData(L"KEY", out), TqDb::kOk);
  int value = 0;
  EXPECT_TRUE(out.get(value));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(field->getData(L"OTHER", out), TqDb::kKeyNotFound);
  delete field;
}

TEST_F(FieldChildren, ListedChildrenTakeThePlacesOfTheirCodesAndTheRestIsText) {
  TqDbField* parent = new TqDbField;
  TqDbField* a = memoryField(L"A");
  TqDbField* b = memoryField(L"B");
  TqArray<TqDbField*> children(0, 8);
  children.append(a);
  children.append(nullptr);  // skipped
  children.append(b);
  // With a list, only the listed children become sub-fields. `<<x>>` matches none of them and
  // stays text; `a` takes the first `<<A>>`, `b` takes `<<B>>`, and the second `<<A>>` has no
  // child left, so it shows with its markers.
  parent->setFieldCode(L"<<x>> then <<A>>, <<B>> and <<A>>", TqDbField::kTakeChildren, &children);
  EXPECT_EQ(TqHostTesting::subFields(parent), (std::vector<TqDbField*>{a, b}));
  EXPECT_EQ(TqHostTesting::fieldCode(parent), L"<<x>> then <<A>>, <<B>> and <<A>>");
  EXPECT_EQ(TqHostTesting::holderOf(a), parent);
  EXPECT_STREQ(parent->getFieldCode(TqDbField::kEvaluatedText), L"<<x>> then A, B and <<A>>");
  // An empty list: everything is text.
  TqArray<TqDbField*> none(0, 8);
  // An empty list is not the same as no list. Without one, the markers would be read and `x` would
  // become a sub-field; with this one, the code has no sub-fields and the two children lose their
  // places.
  parent->setFieldCode(L"<<x>>", TqDbField::kTakeChildren, &none);
  EXPECT_TRUE(TqHostTesting::subFields(parent).empty());
  EXPECT_TRUE(TqHostTesting::isLiveField(a)) << "a sub-field that left its parent in memory stays with it";
  // Deleting the parent also frees the children that no longer have a place in its code, so the
  // test must not delete `a` or `b` itself.
  delete parent;
  EXPECT_FALSE(TqHostTesting::isLiveField(a));
}

TEST_F(FieldChildren, ChildrenJoinTheParentsDatabaseAndOpenOnesAreClosed) {
  TqDbObjectId parentId = databaseField(L"old <<o>>");
  TqDbField* parent = nullptr;
  tqdbOpenObject(parent, parentId, nullptr, TqDb::kForWrite);
  TqArray<TqDbField*> listed(0, 8);
  parent->getFieldCode(TqDbField::kCodeWithReferences, &listed, TqDb::kForWrite);
  TqDbField* own = listed[0];
  ASSERT_TRUE(own->isWriteEnabled());
  TqDbField* fresh = memoryField(L"new");
  TqArray<TqDbField*> children(0, 8);
  children.append(own);
  children.append(fresh);
  // One child is the parent's own and open for write, the other is in memory and has no id yet.
  // The host closes the first and adds the second to the drawing, so the test has only the parent
  // left to close.
  parent->setFieldCode(L"<<o>> and <<new>>", TqDbField::kTakeChildren, &children);
  EXPECT_EQ(TqHostTesting::openCount(own), 0) << "the host closed the child it took over";
  EXPECT_TRUE(fresh->objectId().isValid()) << "a child in memory joined the parent's drawing";
  EXPECT_EQ(TqHostTesting::openCount(fresh), 0);
  EXPECT_EQ(TqHostTesting::subFields(parent), (std::vector<TqDbField*>{own, fresh}));
  parent->close();
}

TEST_F(FieldChildren, ASubFieldThatLeavesADatabaseFieldIsErasedNotFreed) {
  TqDbObjectId parentId = databaseField(L"<<a>><<b>>");
  TqDbField* parent = nullptr;
  tqdbOpenObject(parent, parentId, nullptr, TqDb::kForWrite);
  std::vector<TqDbField*> subs = TqHostTesting::subFields(parent);
  // The id is noted so that the object can be asked for after it has left the parent. Erasing
  // keeps both the id and the object in memory; it is the attempt to open it that reports
  // kWasErased.
  TqDbObjectId leftId = subs[0]->objectId();
  TqArray<TqDbField*> children(0, 8);
  children.append(subs[1]);
  parent->setFieldCode(L"<<b>>", TqDbField::kTakeChildren, &children);
  EXPECT_TRUE(leftId.isValid());
  EXPECT_TRUE(TqHostTesting::isLiveField(subs[0]));
  TqDbField* opened = nullptr;
  EXPECT_EQ(tqdbOpenObject(opened, leftId, nullptr, TqDb::kForWrite), TqDb::kWasErased);
  // Listed again, an own sub-field comes back.
  children.append(subs[0]);
  // The list still holds the second sub-field from the write before, so the order is now `b`, then
  // `a`. Taking the erased one back also undoes the erasure, and its old id opens again.
  parent->setFieldCode(L"<<b>><<a>>", TqDbField::kTakeChildren, &children);
  EXPECT_EQ(TqHostTesting::subFields(parent), (std::vector<TqDbField*>{subs[1], subs[0]}));
  EXPECT_EQ(tqdbOpenObject(opened, leftId, nullptr, TqDb::kForWrite), TqDb::kOk);
  opened->close();
  parent->close();
}

TEST_F(FieldChildren, ChildrenThatBelongElsewhereAreCopied) {
  TqDbField* other = memoryField(L"<<shared>>");
  TqDbField* shared = TqHostTesting::subFields(other)[0];
  TqDbField* once = memoryField(L"twice");
  auto* parent = new TqDbField;
  TqArray<TqDbField*> children(0, 8);
  children.append(shared);
  children.append(once);
  children.append(once);
  // The parent has no code yet at this point, so the copy made of it has an empty code. That is
  // why the last place in the code below is `<<>>`.
  children.append(parent);  // a field cannot hold itself
  parent->setFieldCode(L"<<shared>> <<twice>> <<twice>> <<>>", TqDbField::kTakeChildren, &children);
  std::vector<TqDbField*> subs = TqHostTesting::subFields(parent);
  ASSERT_EQ(subs.size(), 4u);
  EXPECT_NE(subs[0], shared);
  EXPECT_EQ(TqHostTesting::holderOf(shared), other) << "the original stays where it was";
  EXPECT_EQ(subs[1], once);
  EXPECT_NE(subs[2], once) << "the second listing of one child is a copy";
  EXPECT_NE(subs[3], parent);
  EXPECT_EQ(subCodes(parent), (std::vector<std::wstring>{L"shared", L"twice", L"twice", L""}));
  // Each delete frees its own fields: the parent holds `once` and the three copies, while `shared`
  // still belongs to the other field. Had the host moved `shared` instead of copying it, `other`
  // would have lost its sub-field.
  delete parent;
  delete other;
}

TEST_F(FieldChildren, AChildWhoseCodeIsMissingIsTakenOverWithoutAPlace) {
  auto* parent = new TqDbField;
  TqDbField* lost = memoryField(L"lost");
  TqDbField* foreignParent = memoryField(L"<<foreign>>");
  TqDbField* foreign = TqHostTesting::subFields(foreignParent)[0];
  TqArray<TqDbField*> children(0, 8);
  children.append(lost);
  children.append(foreign);
  // Neither code occurs in the text, so neither child gets a place, but ownership differs. The
  // child without a holder passes to the parent and is freed with it; the one that has a holder
  // stays there.
  parent->setFieldCode(L"nothing of them", TqDbField::kTakeChildren, &children);
  EXPECT_TRUE(TqHostTesting::subFields(parent).empty());
  EXPECT_EQ(TqHostTesting::holderOf(lost), parent) << "the host took it over, so it does not leak";
  EXPECT_EQ(TqHostTesting::holderOf(foreign), foreignParent);
  delete parent;
  delete foreignParent;
}

TEST_F(FieldChildren, ChildrenAreFoundLeftToRightByTheirWholeCode) {
  // Markers around a child's code and text that resembles it do not mislead
  // the search; a text that repeats a child's code exactly before it is read as
  // that child (the code alone cannot tell them apart).
  struct Case {
    const wchar_t* code;
    const wchar_t* textBefore;  // the text before the child
  };
  // The search looks for the child's whole marked code, `<<X>>`, and takes the leftmost match. In
  // `<<X<<X>>` that match starts at index 3, which leaves `<<X` as text; in `<<X>><<X>>` it starts
  // at index 0, so the second copy is the one that stays text.
  const Case cases[] = {
      {L"a<<<X>>", L"a<"}, {L"<<<<X>>", L"<<"}, {L"<<X<<X>>", L"<<X"}, {L"<<X><<X>>", L"<<X>"}, {L"<<X>><<X>>", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.code));
    auto* parent = new TqDbField;
    TqDbField* child = memoryField(L"X");
    TqArray<TqDbField*> children(0, 8);
    children.append(child);
    parent->setFieldCode(c.code, TqDbField::kTakeChildren, &children);
    TqArray<TqDbField*> listed(0, 8);
    std::wstring withReferences = parent->getFieldCode(TqDbField::kCodeWithReferences, &listed, 0);
    // A reference begins with `<<` and U+FDD0, so cutting there leaves the plain text ahead of the
    // child. A plain `<<` would not do as the mark, since several of these codes have one in the
    // text before the child.
    EXPECT_EQ(withReferences.substr(0, withReferences.find(L"<<\xFDD0")), c.textBefore);
    EXPECT_EQ(TqHostTesting::fieldCode(parent), c.code);
    delete parent;
  }
}

TEST_F(FieldChildren, OffsetsPlaceEachChildWhereItsCodeStands) {
  // A text that repeats a child's code ahead of it, or around it, stays text
  // when the offsets say where the child stands.
  struct Case {
    const char* what;
    const wchar_t* code;
    std::vector<std::int32_t> offsets;  // one per listed child
    const wchar_t* textBefore;          // the text before the first child
    std::size_t children;               // the children placed
  };
  // An offset counts characters from the start of the code: in `<<X>> and <<X>>` the first copy
  // takes 5 and ` and ` another 5, so the second stands at 10. An offset that does not point at
  // the child's code is passed over for the search from the left. In the last case the first child
  // sits at 5, nothing is left after it, and the second child gets no place.
  const Case cases[] = {
      {"the child after its own code", L"<<X>> and <<X>>", {10}, L"<<X>> and ", 1},
      {"the child between two copies of its code", L"<<X>><<X>><<X>>", {5}, L"<<X>>", 1},
      {"two children after their codes", L"<<X>><<X>><<X>><<X>>", {10, 15}, L"<<X>><<X>>", 2},
      {"an offset where the code is not: found from the left", L"ab<<X>>", {0}, L"ab", 1},
      {"an offset past the end: found from the left", L"ab<<X>>", {99}, L"ab", 1},
      {"a negative offset: found from the left", L"<<X>>ab<<X>>", {-1}, L"", 1},
      {"no offset for the child: found from the left", L"<<X>>ab<<X>>", {}, L"", 1},
      {"an offset before the place of the child before", L"<<X>><<X>>", {5, 0}, L"<<X>>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* parent = new TqDbField;
    TqArray<TqDbField*> children(0, 8);
    TqArray<std::int32_t> offsets(0, 8);
    // At least one child is listed, because the case without offsets still needs a child to be
    // found by the search.
    for (std::size_t k = 0; k < std::max<std::size_t>(c.offsets.size(), 1); ++k) children.append(memoryField(L"X"));
    for (std::int32_t offset : c.offsets) offsets.append(offset);
    EXPECT_EQ(parent->setFieldCode(c.code, TqDbField::kTakeChildren, &children, &offsets), TqDb::kOk);
    EXPECT_EQ(TqHostTesting::fieldCode(parent), c.code) << "the stored code is the plain code";
    TqArray<TqDbField*> listed(0, 8);
    std::wstring withReferences = parent->getFieldCode(TqDbField::kCodeWithReferences, &listed, 0);
    EXPECT_EQ(withReferences.substr(0, withReferences.find(L"<<\xFDD0")), c.textBefore);
    EXPECT_EQ(TqHostTesting::subFields(parent).size(), c.children);
    EXPECT_EQ(TqHostTesting::subFields(parent)[0], children[0]);
    // Every listed child belongs to the parent, even the one without a place in the last case, so
    // deleting the parent frees them all.
    for (int k = 0; k < children.length(); ++k) EXPECT_EQ(TqHostTesting::holderOf(children[k]), parent);
    delete parent;
  }
}

TEST_F(FieldChildren, AChildThatWouldNestTooDeepLeavesEverythingAsItWas) {
  // A child with `levels` levels below it, placed in a field `depth` levels below
  // a top field, nests depth + 1 + levels deep: the deepest that fits, and one more.
  for (int depth : {0, 1}) {
    // The first value makes depth + 1 + levels come to exactly kMaxNesting, the second to one
    // more. With depth 1 they are kMaxNesting - 2 and kMaxNesting - 1, so the level above the
    // field has to be counted as well.
    for (int levels : {TqDbField::kMaxNesting - 1 - depth, TqDbField::kMaxNesting - depth}) {
      SCOPED_TRACE(testing::Message() << depth << " levels above the field, " << levels << " below the child");
      const bool fits = depth + 1 + levels <= TqDbField::kMaxNesting;
      // At depth 1 the same code is wrapped in one more pair, and the field written to is the
      // sub-field inside it. Both depths thus start from a parent whose code is `before <<old>>`.
      TqDbField* top = memoryField(depth == 0 ? L"before <<old>>" : L"<<before <<old>>>>");
      TqDbField* parent = depth == 0 ? top : TqHostTesting::subFields(top)[0];
      TqDbField* old = TqHostTesting::subFields(parent)[0];
      TqDbField* child = memoryField(TqHostTesting::nestedCode(levels).c_str());
      TqArray<TqDbField*> children(0, 8);
      children.append(child);
      const std::wstring code = L"new <<" + TqHostTesting::nestedCode(levels) + L">>";
      EXPECT_EQ(parent->setFieldCode(code.c_str(), TqDbField::kTakeChildren, &children),
                fits ? TqDb::kOk : TqDb::kTooDeep);
      if (fits) {
        EXPECT_EQ(TqHostTesting::subFields(parent), std::vector<TqDbField*>{child}) << "the deepest that fits is held";
        EXPECT_EQ(TqHostTesting::fieldCode(parent), code);
      } else {
        EXPECT_EQ(TqHostTesting::fieldCode(parent), L"before <<old>>");
        EXPECT_EQ(TqHostTesting::subFields(parent), std::vector<TqDbField*>{old});
        // Who frees the child depends on the result. After a refusal it has no holder and the test
        // deletes it; after a success it belongs to the parent and goes with the top field, so
        // deleting it here too would free it twice.
        EXPECT_EQ(TqHostTesting::holderOf(child), nullptr) << "not taken over: still its maker's";
        delete child;
      }
      delete top;
    }
  }
}

TEST_F(FieldChildren, ARefusedChildHandedInOpenIsClosedAllTheSame) {
  TqDbObjectId deepId = databaseField(TqHostTesting::nestedCode(TqDbField::kMaxNesting).c_str());
  TqDbObjectId parentId = databaseField(L"kept");
  TqDbField* deep = nullptr;
  ASSERT_EQ(tqdbOpenObject(deep, deepId, nullptr, TqDb::kForWrite), TqDb::kOk);
  TqDbField* parent = nullptr;
  ASSERT_EQ(tqdbOpenObject(parent, parentId, nullptr, TqDb::kForWrite), TqDb::kOk);
  TqArray<TqDbField*> children(0, 8);
  children.append(deep);
  const std::wstring code = L"<<" + TqHostTesting::nestedCode(TqDbField::kMaxNesting) + L">>";
  // The child already has kMaxNesting levels below it, so placing it even directly in a top field
  // makes one too many. The write is refused and the old code stays, but the child still comes
  // back closed, so the test closes only the parent.
  EXPECT_EQ(parent->setFieldCode(code.c_str(), TqDbField::kTakeChildren, &children), TqDb::kTooDeep);
  EXPECT_EQ(TqHostTesting::openCount(deep), 0);
  EXPECT_EQ(TqHostTesting::fieldCode(parent), L"kept");
  parent->close();
}

TEST_F(FieldCopies, CopyOfADatabaseFieldLivesInMemoryWithCopiesOfItsSubFields) {
  TqDbObjectId id = databaseField(L"Made <<\\TqText \"x\">> and <<\\TqFileName>>");
  TqDbField* source = nullptr;
  tqdbOpenObject(source, id, nullptr, TqDb::kForWrite);
  source->setData(L"K", TqFdFieldValue(L"v"));
  auto* copy = new TqDbField;
  // The copy takes the code, the shown text, the stored values and new copies of the sub-fields,
  // but no id, so it belongs to no drawing. The source is therefore closed at the end, while the
  // copy is deleted.
  ASSERT_EQ(tqdbCopyField(source, copy), TqDb::kOk);
  EXPECT_FALSE(copy->objectId().isValid());
  EXPECT_EQ(TqHostTesting::fieldCode(copy), TqHostTesting::fieldCode(source));
  EXPECT_EQ(TqHostTesting::heldEvaluatedText(copy), TqHostTesting::heldEvaluatedText(source));
  TqFdFieldValue value;
  EXPECT_EQ(copy->getData(L"K", value), TqDb::kOk);
  std::vector<TqDbField*> copied = TqHostTesting::subFields(copy);
  std::vector<TqDbField*> original = TqHostTesting::subFields(source);
  ASSERT_EQ(copied.size(), 2u);
  for (std::size_t i = 0; i < copied.size(); ++i) {
    EXPECT_NE(copied[i], original[i]);
    EXPECT_FALSE(copied[i]->objectId().isValid());
    EXPECT_EQ(TqHostTesting::holderOf(copied[i]), copy);
  }
  source->close();
  delete copy;
}

TEST_F(FieldCopies, CopyReplacesWhatTheTargetHeldAndRefusesNull) {
  TqDbField* source = memoryField(L"<<new>>");
  TqDbField* target = memoryField(L"<<old>>");
  TqDbField* old = TqHostTesting::subFields(target)[0];
  EXPECT_EQ(tqdbCopyField(source, target), TqDb::kOk);
  EXPECT_EQ(subCodes(target), (std::vector<std::wstring>{L"new"}));
  EXPECT_TRUE(TqHostTesting::isLiveField(old)) << "the old sub-field stays with its parent";
  // Copying a field onto itself counts as success, while a null on either side is refused with
  // kInvalidInput.
  EXPECT_EQ(tqdbCopyField(source, source), TqDb::kOk);
  EXPECT_EQ(tqdbCopyField(nullptr, target), TqDb::kInvalidInput);
  EXPECT_EQ(tqdbCopyField(source, nullptr), TqDb::kInvalidInput);
  // Copying a sub-field into its own parent leaves no loop.
  TqDbField* sub = TqHostTesting::subFields(target)[0];
  // The source here is held by the very field that is overwritten. The target goes from `<<new>>`
  // to the sub-field's own code, `new`, so its contents must be taken before the target lets go of
  // it.
  EXPECT_EQ(tqdbCopyField(sub, target), TqDb::kOk);
  EXPECT_EQ(TqHostTesting::fieldCode(target), L"new");
  delete source;
  delete target;
}

}  // namespace
