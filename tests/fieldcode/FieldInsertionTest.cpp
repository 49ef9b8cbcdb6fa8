// Inserting items over a range of a field's character positions.
#include "FieldTestSupport.h"

#include <climits>

namespace {

using InsertingItems = FieldModelTest;

// The field "abc<<\TqText "F">>de" (positions: a b c F d e) and the new items
// "N" and a new field <<\TqText "G">>. Read back from the field, text items
// that end up side by side are one text run.
class InsertionShapes : public FieldModelTest {
protected:
  // The base set-up resets the host, so it has to run before the first field is made in the
  // drawing.
  void SetUp() override {
    FieldModelTest::SetUp();
    wrapper.attach(databaseField(L"abc<<\\TqText \"F\">>de"));
    fresh = memoryField(L"\\TqText \"G\"");
    freshWrapper.attach(fresh);
    newItems.addItem(L"N");
    newItems.append(new TqFieldItem(&freshWrapper));
  }

  void TearDown() override {
    // This has to come before the base tear-down, which counts the fields still alive. A field
    // that was taken over is destroyed with its drawing instead, and deleting it here would delete
    // it twice.
    if (!TqHostTesting::holderOf(fresh)) delete fresh;  // not taken over by the field
    FieldModelTest::TearDown();
  }

  std::vector<std::wstring> items() {
    TqFieldItemArray read;
    wrapper.getSubFields(read);
    // The description opens each sub-field through its wrapper, so it is made before the wrappers
    // are deleted.
    std::vector<std::wstring> out = describe(read);
    deleteWrappers(read);
    return out;
  }

  TqField wrapper;
  TqDbField* fresh = nullptr;
  TqField freshWrapper;
  TqFieldItemArray newItems;
};

const std::wstring kF = L"f:\\TqText \"F\"";
const std::wstring kG = L"f:\\TqText \"G\"";

TEST_F(InsertionShapes, EveryShapeOfRange) {
  struct Case {
    const char* what;
    int start;
    int length;
    std::vector<std::wstring> after;
  };
  // The positions are a=0, b=1, c=2, F=3, d=4, e=5, so start 2 and length 2 take out "c" and F and
  // leave "ab" and "de" around the new items. A negative start is not moved to 0 with its full
  // length: -1 and 2 cover positions -1 and 0, so only "a" goes. With INT_MAX the sum of start and
  // length no longer fits an int, and the range must still reach the end.
  const Case cases[] = {
      {"before everything", 0, 0, {L"t:N", kG, L"t:abc", kF, L"t:de"}},
      {"after everything", 6, 0, {L"t:abc", kF, L"t:deN", kG}},
      {"inside a text item, nothing removed", 1, 0, {L"t:aN", kG, L"t:bc", kF, L"t:de"}},
      {"at the end of a text item", 3, 0, {L"t:abcN", kG, kF, L"t:de"}},
      {"right after a field item", 4, 0, {L"t:abc", kF, L"t:N", kG, L"t:de"}},
      {"over the end of a text and a field", 2, 2, {L"t:abN", kG, L"t:de"}},
      {"from inside one text to inside another", 1, 4, {L"t:aN", kG, L"t:e"}},
      {"exactly one field token", 3, 1, {L"t:abcN", kG, L"t:de"}},
      {"a whole text item", 0, 3, {L"t:N", kG, kF, L"t:de"}},
      {"the start of a text after a field", 4, 1, {L"t:abc", kF, L"t:N", kG, L"t:e"}},
      {"everything", 0, 6, {L"t:N", kG}},
      {"inside the last text item", 5, 0, {L"t:abc", kF, L"t:dN", kG, L"t:e"}},
      {"a range reaching past the end", 5, 10, {L"t:abc", kF, L"t:dN", kG}},
      {"the longest length", 2, INT_MAX, {L"t:abN", kG}},
      {"a negative start", -1, 2, {L"t:N", kG, L"t:bc", kF, L"t:de"}},
      // No item ends at a start beyond the text, so the new items go first.
      {"a start beyond the text", 9, 0, {L"t:N", kG, L"t:abc", kF, L"t:de"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new field, since the previous one was changed by its insertion.
    wrapper.attach(databaseField(L"abc<<\\TqText \"F\">>de"));
    EXPECT_TRUE(wrapper.insertField(newItems, c.start, c.length));
    std::vector<std::wstring> after = items();
    EXPECT_EQ(after, c.after) << show(after);
    if (TqHostTesting::holderOf(fresh)) {
      // The new field now belongs to that field; give the next case a new one.
      fresh = memoryField(L"\\TqText \"G\"");
      // The item in newItems points to freshWrapper, not to the field, so attaching the wrapper
      // again is enough and the list need not be rebuilt.
      freshWrapper.attach(fresh);
    }
  }
}

TEST_F(InsertionShapes, NoNewItemsLeaveTheFieldUntouched) {
  TqFieldItemArray none;
  // The count is taken right before the call, so that a single open made by the insertion would
  // show. Reading the items afterwards does open the field.
  int opens = TqHostTesting::counters().opensMade;
  EXPECT_FALSE(wrapper.insertField(none, 1, 3));
  EXPECT_EQ(TqHostTesting::counters().opensMade, opens) << "neither read nor written";
  EXPECT_EQ(items(), (std::vector<std::wstring>{L"t:abc", kF, L"t:de"}));
}

TEST_F(InsertionShapes, ARemovedSubFieldLeavesAndTheNewOnesAreTakenOver) {
  TqDbField* old = TqHostTesting::subFields(fieldOf(wrapper))[0];
  // The id is noted while the sub-field is still part of the field. It is the means of asking the
  // database about it after the removal.
  TqDbObjectId oldId = old->objectId();
  wrapper.insertField(newItems, 3, 1);
  TqDbField* field = fieldOf(wrapper);
  EXPECT_EQ(TqHostTesting::subFields(field), std::vector<TqDbField*>{fresh});
  EXPECT_EQ(TqHostTesting::holderOf(fresh), field);
  EXPECT_EQ(freshWrapper.objectId(), fresh->objectId()) << "the caller's wrapper follows its field into the drawing";
  TqDbField* opened = nullptr;
  EXPECT_EQ(tqdbOpenObject(opened, oldId, nullptr, TqDb::kForRead), TqDb::kWasErased);
  EXPECT_EQ(newItems.length(), 2) << "the new items stay the caller's";
  EXPECT_EQ(newItems[1]->field(), &freshWrapper);
}

TEST_F(InsertionShapes, AFieldThatCannotBeOpenedGetsNothing) {
  TqField nothing;
  // The result is false and ownership does not move, so the fixture's tear-down deletes the new
  // field.
  EXPECT_FALSE(nothing.insertField(newItems, 0, 0));
  EXPECT_EQ(TqHostTesting::holderOf(fresh), nullptr) << "the new field was not taken over";
}

TEST_F(InsertingItems, IntoAnEmptyField) {
  TqDbField* field = memoryField(L"");
  TqField wrapper;
  wrapper.attach(field);
  TqFieldItemArray newItems;
  newItems.addItem(L"only");
  // An empty code has no item whose end could match the start, and the new items then become the
  // whole content.
  wrapper.insertField(newItems, 0, 0);
  EXPECT_EQ(TqHostTesting::fieldCode(field), L"only");
  delete field;
}

TEST_F(InsertingItems, IntoAFieldInMemoryKeepsRemovedSubFieldsAliveWithIt) {
  TqDbField* field = memoryField(L"a<<\\TqText \"x\">>b");
  TqDbField* old = TqHostTesting::subFields(field)[0];
  TqField wrapper;
  wrapper.attach(field);
  TqFieldItemArray newItems;
  newItems.addItem(L"-");
  // The positions are a=0, x=1, b=2, so this range covers just the sub-field.
  wrapper.insertField(newItems, 1, 1);
  EXPECT_EQ(TqHostTesting::fieldCode(field), L"a-b");
  EXPECT_TRUE(TqHostTesting::isLiveField(old));
  // The code no longer mentions the sub-field, but the parent still holds it. Wrappers that name
  // it stay usable until the parent is deleted, which frees both.
  EXPECT_EQ(TqHostTesting::holderOf(old), field);
  delete field;
  EXPECT_FALSE(TqHostTesting::isLiveField(old));
}

TEST_F(InsertingItems, TextThatRepeatsASubFieldsCodeStaysTextInFrontOfIt) {
  for (bool inDatabase : {false, true}) {
    SCOPED_TRACE(inDatabase ? "in a drawing" : "in memory");
    TqField wrapper;
    TqDbField* memory = attachNewField(wrapper, L"<<\\TqText \"A\">>", inDatabase);
    // The pointer is kept to tell the real sub-field from the typed text, whose characters are the
    // same.
    TqDbField* sub = TqHostTesting::subFields(fieldOf(wrapper))[0];
    TqFieldItemArray typed;
    typed.addItem(L"typed <<\\TqText \"A\">> here ");
    EXPECT_TRUE(wrapper.insertField(typed, 0, 0));
    TqFieldItemArray read;
    wrapper.getSubFields(read);
    // Reading cuts text where a candidate begins; the text stays text all the same.
    EXPECT_EQ(describe(read),
              (std::vector<std::wstring>{L"t:typed ", L"t:<<\\TqText \"A\">> here ", L"f:\\TqText \"A\""}));
    EXPECT_EQ(TqHostTesting::subFields(fieldOf(wrapper)), std::vector<TqDbField*>{sub}) << "the same sub-field";
    EXPECT_EQ(TqHostTesting::fieldCode(fieldOf(wrapper)), L"typed <<\\TqText \"A\">> here <<\\TqText \"A\">>");
    wrapper.updateField(db());
    // Only the last "<<...>>" belongs to the sub-field and turns into "A". The typed one in front
    // keeps its markers even after an update.
    EXPECT_EQ(wrapper.evaluatedText().str(), L"typed <<\\TqText \"A\">> here A");
    deleteWrappers(read);
    delete memory;
  }
}

// The number of sub-field levels below a field, following first sub-fields.
int levelsBelow(const TqDbField* field) {
  // A field without sub-fields counts 0, and one whose only sub-field has none counts 1. The field
  // itself is not counted.
  int levels = 0;
  for (; !TqHostTesting::subFields(field).empty(); field = TqHostTesting::subFields(field)[0]) ++levels;
  return levels;
}

TEST_F(InsertingItems, ANewFieldNestedToTheLimitStaysAFieldAndOneLevelMoreIsRefused) {
  // A field of the drawing holds a new field and everything below it: the new
  // field may have kMaxNesting - 1 levels of its own.
  for (bool inDatabase : {false, true}) {
    for (int levels : {TqDbField::kMaxNesting - 1, TqDbField::kMaxNesting}) {
      SCOPED_TRACE(testing::Message() << (inDatabase ? "in a drawing, " : "in memory, ") << levels << " levels");
      // The inserted field is itself one level below the target, so its own levels plus one may
      // not exceed kMaxNesting. With kMaxNesting - 1 the sum is exactly the limit; with
      // kMaxNesting it is one too many.
      const bool fits = levels < TqDbField::kMaxNesting;
      TqField wrapper;
      TqDbField* memory = attachNewField(wrapper, L"ab", inDatabase);
      TqDbField* made = memoryField(TqHostTesting::nestedCode(levels).c_str());
      ASSERT_EQ(levelsBelow(made), levels);
      TqField madeWrapper;
      madeWrapper.attach(made);
      TqFieldItemArray newItems;
      newItems.append(new TqFieldItem(&madeWrapper));
      // A refusal has to be visible in the result as well as in the unchanged code, since the
      // caller must then delete the new field itself.
      EXPECT_EQ(wrapper.insertField(newItems, 1, 0), fits);
      TqFieldItemArray read;
      wrapper.getSubFields(read);
      std::vector<std::wstring> kinds;
      for (const TqFieldItem* item : read) kinds.push_back(item->type == TqFieldItem::kText ? item->text() : L"field");
      if (fits) {
        EXPECT_EQ(kinds, (std::vector<std::wstring>{L"a", L"field", L"b"}));
        EXPECT_EQ(fieldOf(*read[1]->field()), made);
        EXPECT_EQ(levelsBelow(made), levels) << "every level kept";
      } else {
        EXPECT_EQ(kinds, std::vector<std::wstring>{L"ab"}) << "refused: the code is unchanged";
        EXPECT_EQ(TqHostTesting::holderOf(made), nullptr) << "not taken over";
        // Only a refused field is deleted here. An accepted one goes with its new holder, either
        // at the delete of memory below or with the drawing.
        delete made;
      }
      deleteWrappers(read);
      delete memory;
    }
  }
}

}  // namespace
