// Splitting a field's code into items and writing items back into a field.
#include "FieldTestSupport.h"

#include <memory>

namespace {

using SplittingCode = FieldModelTest;
using ComposingCode = FieldModelTest;
using SubFieldLists = FieldModelTest;

// The number does not choose the child: fieldItemsFromCode hands children out in the order in
// which accepted references appear, so ref(2, 40) followed by ref(3, 9) gives f0 and f1 below.
// Types 1, 2 and 3 are accepted; a reference of type 4 stays text.
std::wstring ref(int type, unsigned number) { return TqHostTesting::referenceText(type, number); }
std::wstring idx(unsigned number) { return ref(1, number); }

// Splits code against `childCount` children made in memory; each field item is
// described as "f<k>" with k the index of the child its wrapper holds.
class Splitter {
public:
  explicit Splitter(int childCount) {
    for (int i = 0; i < childCount; ++i) {
      auto* child = new TqDbField;
      owned_.emplace_back(child);
      children_.append(child);
    }
  }
  // An item list deletes its items but not the wrappers they name, so these have to go here. The
  // body runs before the members are destroyed, while items_ still names the wrappers and the
  // children are alive.
  ~Splitter() { FieldModelTest::deleteWrappers(items_); }

  TqArray<TqDbField*>& children() { return children_; }
  TqFieldItemArray& items() { return items_; }

  // The result describes the whole of items_, not only what this call added, because
  // fieldItemsFromCode appends. A test that wants the items of one code alone needs a fresh
  // Splitter.
  std::vector<std::wstring> split(const std::wstring& code) {
    TqField::fieldItemsFromCode(items_, CStdStr(code), children_);
    std::vector<std::wstring> out;
    for (const TqFieldItem* item : items_) {
      if (item->type == TqFieldItem::kText) {
        out.push_back(L"t:" + std::wstring(item->text()));
        continue;
      }
      TqDbField* field = item->field()->openObject();
      // The wrapper must hold the very child that was passed in, so pointers are compared. If none
      // matches, k stays -1 and the item reads "f-1", which no expected list contains.
      int k = -1;
      for (int i = 0; i < children_.length(); ++i)
        if (children_[i] == field) k = i;
      out.push_back(L"f" + std::to_wstring(k));
    }
    return out;
  }

private:
  // Declared first and so destroyed last: the children outlive the lists that point to them. It
  // also still frees a child whose slot in children_ a test has set to null.
  std::vector<std::unique_ptr<TqDbField>> owned_;
  TqArray<TqDbField*> children_{0, 8};
  TqFieldItemArray items_;
};

TEST_F(SplittingCode, CodesIntoTextAndSubFields) {
  struct Case {
    const char* what;
    std::wstring code;
    int children;
    std::vector<std::wstring> items;
  };
  const std::wstring r4 = ref(4, 0);
  std::wstring blankBeforeEnd = idx(0);
  blankBeforeEnd.insert(blankBeforeEnd.size() - 2, L" ");
  // A candidate is a start marker and the next end marker with no other start between them. An
  // accepted one becomes a field item; a rejected one closes the text before it and opens a new
  // text item that runs on over what follows. So "a<<x>>b" before a reference gives "a" and
  // "<<x>>b", two text items with no field between. A marker without a partner makes no cut:
  // "a<<b" stays whole. Where three "<" meet, the last two are the marker; of three ">" it is the
  // first two.
  const Case cases[] = {
      {"an empty code", L"", 1, {}},
      {"no marker", L"plain text", 1, {L"t:plain text"}},
      {"one start marker", L"a<<b", 1, {L"t:a<<b"}},
      {"one end marker", L"a>>b", 1, {L"t:a>>b"}},
      {"text, field, text", L"x" + idx(0) + L"y", 1, {L"t:x", L"f0", L"t:y"}},
      {"only a reference", idx(0), 1, {L"f0"}},
      {"two references, nothing between", idx(0) + idx(1), 2, {L"f0", L"f1"}},
      {"references of types 2 and 3", ref(2, 40) + L"-" + ref(3, 9), 2, {L"f0", L"t:-", L"f1"}},
      {"a rejected candidate begins the next text item", L"a<<x>>b" + idx(0), 1, {L"t:a", L"t:<<x>>b", L"f0"}},
      {"a rejected candidate at the start", L"<<x>>" + idx(0), 1, {L"t:<<x>>", L"f0"}},
      {"a reference of another type stays text and takes no child",
       L"a" + r4 + L"b" + idx(0),
       1,
       {L"t:a", L"t:" + r4 + L"b", L"f0"}},
      {"two starts and no end", L"<<a<<b", 1, {L"t:<<a<<b"}},
      {"markers around a reference stay text", L"<<" + idx(0) + L">>", 1, {L"t:<<", L"f0", L"t:>>"}},
      {"overlapping starts before a reference", L"a<" + idx(0), 1, {L"t:a<", L"f0"}},
      {"overlapping ends after a reference", idx(0) + L">", 1, {L"f0", L"t:>"}},
      {"an end and a start at one offset", L">>" + idx(0), 1, {L"t:>>", L"f0"}},
      {"nested markers: only the innermost pair is a candidate",
       L"<<a<<b>>c>>" + idx(0),
       1,
       {L"t:<<a", L"t:<<b>>c>>", L"f0"}},
      {"more references than children: the extra one stays text", idx(0) + idx(1), 1, {L"f0", L"t:" + idx(1)}},
      {"no children at all", L"a" + idx(0), 0, {L"t:a", L"t:" + idx(0)}},
      // A reference is exact: a blank between its number and the end marker makes it text.
      {"a blank before the end marker", L"a" + blankBeforeEnd + idx(0), 1, {L"t:a", L"t:" + blankBeforeEnd, L"f0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Splitter splitter(c.children);
    std::vector<std::wstring> items = splitter.split(c.code);
    EXPECT_EQ(items, c.items) << show(items);
  }
}

// The splitter reads a long code a part at a time: a marker, a reference or a
// rejected candidate that crosses from one part into the next splits as
// anywhere else. The code puts each of them at every offset around the first
// part boundaries (at 16,384 and 32,768 characters).
TEST_F(SplittingCode, ALongCodeSplitsTheSameWhereverItsMarkersFall) {
  for (std::size_t boundary : {std::size_t{16384}, std::size_t{32768}}) {
    // Both ends are included, so each boundary gets 29 codes, the first with leads of 16,360 to
    // 16,388 characters. The first reference starts right after the lead, so it and all that
    // follows move by one character each time.
    for (std::size_t before = boundary - 24; before <= boundary + 4; ++before) {
      SCOPED_TRACE(before);
      const std::wstring lead(before, L'a');
      Splitter splitter(2);
      // After f0 no text is waiting, so the rejected "<<x>>" starts an item and takes "b>" with
      // it. That ">" touches the start marker of idx(1), and the final "<" touches its end marker;
      // both must stay text.
      std::vector<std::wstring> items = splitter.split(lead + idx(0) + L"<<x>>" + L"b>" + idx(1) + L"<");
      const std::vector<std::wstring> expected{L"t:" + lead, L"f0", L"t:<<x>>b>", L"f1", L"t:<"};
      ASSERT_EQ(items, expected) << show(items);
    }
  }
}

// Were a rejected candidate to take a child, the first "<<no>>" would use up child 0, idx(0) would
// come out as f1 and idx(1) would find no child left.
TEST_F(SplittingCode, ARejectedCandidateDoesNotAdvanceTheChildCounter) {
  Splitter splitter(2);
  std::vector<std::wstring> items = splitter.split(L"<<no>>" + idx(0) + L"<<no>>" + idx(1));
  EXPECT_EQ(items, (std::vector<std::wstring>{L"t:<<no>>", L"f0", L"t:<<no>>", L"f1"})) << show(items);
}

TEST_F(SplittingCode, ANullChildCountsAsTakenAndItsReferenceStaysText) {
  Splitter splitter(2);
  // idx(0) uses up slot 0 although it holds nothing, so idx(1) still gets child 1. If null slots
  // were skipped, idx(0) would become f1 and idx(1) would stay text.
  splitter.children()[0] = nullptr;
  std::vector<std::wstring> items = splitter.split(idx(0) + idx(1));
  EXPECT_EQ(items, (std::vector<std::wstring>{L"t:" + idx(0), L"f1"})) << show(items);
}

TEST_F(SplittingCode, ItemsAreAppendedAfterThoseAlreadyInTheList) {
  Splitter splitter(1);
  splitter.items().addItem(L"before");
  std::vector<std::wstring> items = splitter.split(L"a" + idx(0));
  EXPECT_EQ(items, (std::vector<std::wstring>{L"t:before", L"t:a", L"f0"})) << show(items);
}

TEST_F(SplittingCode, DatabaseChildrenHandedOutOpenAreClosedAndHeldById) {
  TqDbObjectId parentId = databaseField(L"<<x>> and <<y>>");
  TqDbField* parent = nullptr;
  tqdbOpenObject(parent, parentId, nullptr, TqDb::kForRead);
  TqArray<TqDbField*> children(0, 8);
  TqString code(parent->getFieldCode(TqDbField::kCodeWithReferences, &children, TqDb::kForWrite));
  parent->close();
  // The parent is already closed, so the two objects still open are the children that getFieldCode
  // opened for its caller. Splitting closes them, which brings the count to 0 below.
  ASSERT_EQ(TqHostTesting::counters().openObjects, 2);
  tqdbConvertFieldReferences(code, 1);
  TqFieldItemArray items;
  TqField::fieldItemsFromCode(items, CStdStr(code.str()), children);
  EXPECT_EQ(TqHostTesting::counters().openObjects, 0);
  ASSERT_EQ(items.length(), 3);
  EXPECT_EQ(items[0]->field()->objectId(), children[0]->objectId());
  EXPECT_EQ(items[2]->field()->objectId(), children[1]->objectId());
  deleteWrappers(items);
}

TEST_F(ComposingCode, TextGoesInUnchangedAndFieldsAsTheirCodeWithTheirField) {
  TqDbField* memory = memoryField(L"mem");
  TqDbObjectId id = databaseField(L"db");
  TqField byPointer;
  byPointer.attach(memory);
  TqField byId;
  byId.attach(id);
  TqField empty;
  TqFieldItemArray items;
  items.addItem(L"a<<b>>c ");
  items.append(new TqFieldItem(&byPointer));
  items.addItem(L">>");
  items.append(new TqFieldItem(&byId));
  items.append(new TqFieldItem(&empty));
  items.append(new TqFieldItem(static_cast<TqField*>(nullptr)));
  // Built as text and then given a type that is neither text nor field, so it carries a text that
  // must not reach the code. append stores this very pointer, where addItem would store a copy, so
  // the type can be set back later.
  auto* other = new TqFieldItem(L"skipped");
  other->type = 3;
  items.append(other);
  CStdStr code(L"kept:");
  TqArray<TqDbField*> children(0, 8);
  children.append(nullptr);
  TqField::fieldItemsToCode(items, code, children);
  EXPECT_EQ(code.str(), L"kept:a<<b>>c <<mem>>>><<db>>");
  // One entry was there before, two come from the fields that open and one null from the wrapper
  // with nothing attached. The item without a wrapper and the item of type 3 add neither code nor
  // child.
  ASSERT_EQ(children.length(), 4) << "appended after what the list held";
  EXPECT_EQ(children[1], memory);
  EXPECT_EQ(children[2], peek(id));
  EXPECT_EQ(children[3], nullptr) << "a wrapper that cannot open adds a null entry and no code";
  EXPECT_EQ(TqHostTesting::openCount(children[2]), 1) << "a database field stays open for the host";
  children[2]->close();
  other->type = TqFieldItem::kText;  // let the list free its text
  delete memory;
}

TEST_F(SubFieldLists, AFieldThatCannotBeOpenedLeavesTheListAsItWas) {
  TqField wrapper;
  TqFieldItemArray items;
  items.addItem(L"earlier");
  wrapper.getSubFields(items);
  EXPECT_EQ(describe(items), std::vector<std::wstring>{L"t:earlier"});
  TqFieldItemArray written;
  written.addItem(L"new");
  EXPECT_FALSE(wrapper.setSubFields(written));  // nothing to write into
}

// getSubFields replaces what the list held, unlike fieldItemsFromCode, which appends. An empty
// code is also not the same as a failed open, which in the test above leaves the earlier item in
// place.
TEST_F(SubFieldLists, AnEmptyCodeGivesAnEmptyList) {
  TqDbField* field = memoryField(L"");
  TqField wrapper;
  wrapper.attach(field);
  TqFieldItemArray items;
  items.addItem(L"earlier");
  wrapper.getSubFields(items);
  EXPECT_EQ(items.length(), 0);
  delete field;
}

TEST_F(SubFieldLists, GetSubFieldsGivesWrappersOfTheChildren) {
  struct Case {
    const char* what;
    bool inDatabase;
  };
  for (const Case& c : {Case{"in memory", false}, Case{"in a drawing", true}}) {
    SCOPED_TRACE(c.what);
    TqField wrapper;
    TqDbField* memory = attachNewField(wrapper, L"Date <<\\TqText \"d\">>!", c.inDatabase);
    TqFieldItemArray items;
    wrapper.getSubFields(items);
    EXPECT_EQ(describe(items), (std::vector<std::wstring>{L"t:Date ", L"f:\\TqText \"d\"", L"t:!"}));
    TqDbField* child = TqHostTesting::subFields(fieldOf(wrapper))[0];
    EXPECT_EQ(fieldOf(*items[1]->field()), child);
    EXPECT_EQ(items[1]->field()->objectId(), child->objectId());
    EXPECT_EQ(TqHostTesting::counters().openObjects, 0);
    deleteWrappers(items);
    delete memory;
  }
}

TEST_F(SubFieldLists, WritingBackUnchangedKeepsTheCodeAndTheChildren) {
  TqField wrapper;
  wrapper.attach(databaseField(L"A <<\\TqText \"1\">><<b <<c>> d>> <<< >>> E"));
  TqDbField* field = fieldOf(wrapper);
  // Code and child pointers are taken before the round trip, so the test need not know how the
  // host stores references. Equal pointers mean that the same child objects were kept, not
  // replaced by copies.
  std::wstring code = TqHostTesting::fieldCode(field);
  std::vector<TqDbField*> children = TqHostTesting::subFields(field);
  TqFieldItemArray items;
  wrapper.getSubFields(items);
  wrapper.setSubFields(items);
  EXPECT_EQ(TqHostTesting::fieldCode(field), code);
  EXPECT_EQ(TqHostTesting::subFields(field), children);
  deleteWrappers(items);
}

// Markers count differently on the two ways in: "<<x>>" in a code given to databaseField becomes a
// sub-field, while the same characters in a text item add no child. On reading, "<<not a field>>"
// is a rejected candidate at the very start and no reference follows, so the whole text comes back
// as one item.
TEST_F(SubFieldLists, MarkersInTextItemsGoIntoTheCodeUnchanged) {
  TqField wrapper;
  wrapper.attach(databaseField(L"old"));
  TqFieldItemArray items;
  items.addItem(L"<<not a field>> >> <<");
  wrapper.setSubFields(items);
  TqDbField* field = fieldOf(wrapper);
  EXPECT_EQ(TqHostTesting::fieldCode(field), L"<<not a field>> >> <<");
  EXPECT_TRUE(TqHostTesting::subFields(field).empty());
  EXPECT_EQ(wrapper.evaluatedText().str(), L"<<not a field>> >> <<");
  TqFieldItemArray read;
  wrapper.getSubFields(read);
  EXPECT_EQ(describe(read), (std::vector<std::wstring>{L"t:<<not a field>> >> <<"}));
}

TEST_F(SubFieldLists, ASubFieldLeftOutLeavesTheFieldAndItsWrapperStaysSafe) {
  struct Case {
    const char* what;
    bool inDatabase;
  };
  for (const Case& c : {Case{"in memory", false}, Case{"in a drawing", true}}) {
    SCOPED_TRACE(c.what);
    TqField wrapper;
    TqDbField* memory = attachNewField(wrapper, L"<<\\TqText \"x\">> and <<\\TqText \"y\">>", c.inDatabase);
    TqFieldItemArray items;
    wrapper.getSubFields(items);
    ASSERT_EQ(items.length(), 3);
    TqField* leaving = items[0]->field();
    TqDbField* left = fieldOf(*leaving);
    TqFieldItemArray kept;
    // addItem copies the item, but both copies name the same wrapper. That is why deleteWrappers
    // runs on items alone; running it on kept too would delete two wrappers twice.
    kept.addItem(items[1]);
    kept.addItem(items[2]);
    wrapper.setSubFields(kept);
    EXPECT_EQ(TqHostTesting::fieldCode(fieldOf(wrapper)), L" and <<\\TqText \"y\">>");
    EXPECT_TRUE(TqHostTesting::isLiveField(left)) << "not freed while a wrapper may name it";
    if (c.inDatabase) {
      EXPECT_EQ(leaving->openObject(), nullptr) << "erased: no longer opened";
      EXPECT_EQ(leaving->evaluatedText().str(), L"");
    } else {
      EXPECT_EQ(leaving->evaluatedText().str(), L"x") << "still usable in memory";
    }
    deleteWrappers(items);
    delete memory;
  }
}

TEST_F(SubFieldLists, ANewFieldWrittenIntoADatabaseFieldJoinsTheDrawing) {
  TqField wrapper;
  wrapper.attach(databaseField(L"base"));
  TqDbField* fresh = memoryField(L"\\TqText \"new\"");
  TqField freshWrapper;
  freshWrapper.attach(fresh);
  TqFieldItemArray items;
  items.addItem(L"base ");
  items.append(new TqFieldItem(&freshWrapper));
  wrapper.setSubFields(items);
  // Ownership passed to the parent with the write, so the test does not delete fresh. Its wrapper
  // was attached by pointer before the field joined the drawing and must now report the field's
  // id.
  EXPECT_EQ(TqHostTesting::holderOf(fresh), fieldOf(wrapper)) << "the host took it over";
  EXPECT_TRUE(fresh->objectId().isValid());
  EXPECT_EQ(freshWrapper.objectId(), fresh->objectId());
  EXPECT_EQ(freshWrapper.evaluatedText().str(), L"new");
  wrapper.updateField(db());
  EXPECT_EQ(wrapper.evaluatedText().str(), L"base new");
}

}  // namespace

TEST_F(SubFieldLists, MarkerCharactersBesideATokenStayTextThroughWriteReadAndWrite) {
  // Text `<` before a token and `>` after one are written beside the token's
  // markers; the host reads the code back (as the next open of the field does)
  // into the same items, and writing those gives the same code again.
  struct Piece {
    bool field;
    const wchar_t* text;  // a text item's text, or a sub-field's own code
  };
  // The first case is written as "A<<<\TqFileName>>>B": reading must take the last two "<" and the
  // first two ">" as markers and leave the others in the texts. In the sixth, the token's own code
  // holds markers too, so the outer pair must be matched around a nested one.
  const std::vector<std::vector<Piece>> cases = {
      {{false, L"A<"}, {true, L"\\TqFileName"}, {false, L">B"}},
      {{false, L"<"}, {true, L"\\TqDate \\f \"yyyy\""}},
      {{true, L"\\TqFileName"}, {false, L">"}},
      {{false, L"x<<"}, {true, L"\\TqFileName"}, {false, L">y"}},
      {{false, L"<<<"}, {true, L"\\TqDate"}},
      {{false, L"a < b <"}, {true, L"\\TqText \"<<<\\TqDate>>\""}, {false, L"> c"}},
      {{true, L"\\TqDate"}, {false, L"<"}, {true, L"\\TqFileName"}},
      {{true, L"\\TqDate"}, {false, L">"}, {true, L"\\TqFileName"}, {false, L">>"}},
  };
  for (bool inDatabase : {false, true}) {
    for (const std::vector<Piece>& pieces : cases) {
      TqFieldItemArray items;
      std::vector<std::wstring> expected;
      for (const Piece& piece : pieces) {
        expected.push_back((piece.field ? L"f:" : L"t:") + std::wstring(piece.text));
        if (!piece.field) {
          items.addItem(piece.text);
          continue;
        }
        auto* token = new TqField;
        token->attach(memoryField(piece.text));
        items.append(new TqFieldItem(token));
      }
      SCOPED_TRACE(show(expected) + (inDatabase ? " in a drawing" : " in memory"));
      TqField written;
      TqDbField* first = attachNewField(written, L"", inDatabase);
      ASSERT_TRUE(written.setSubFields(items));
      const std::wstring code = TqHostTesting::fieldCode(fieldOf(written));

      TqField reopened;
      // A second field is built from the code as plain characters, so the host has to find the
      // tokens again. Reading from written would start from the children it already holds.
      TqDbField* second = attachNewField(reopened, code.c_str(), inDatabase);
      TqFieldItemArray read;
      reopened.getSubFields(read);
      EXPECT_EQ(describe(read), expected) << show(describe(read));
      ASSERT_TRUE(reopened.setSubFields(read));
      EXPECT_EQ(TqHostTesting::fieldCode(fieldOf(reopened)), code);
      deleteWrappers(read);
      deleteWrappers(items);
      delete first;
      delete second;
    }
  }
}
