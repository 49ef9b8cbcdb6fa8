// The field wrapper: its states, the switch from pointer to id, opening and
// closing, the texts, evaluation and copies.
#include "FieldTestSupport.h"

#include <ctime>
#include <memory>

namespace {

using FieldWrappers = FieldModelTest;

// With neither a pointer nor an id held, every read has to give null or an empty string.
// updateField and closeObject(nullptr) return nothing that could be checked, so they pass simply
// by coming back.
TEST_F(FieldWrappers, ANewWrapperHoldsNothing) {
  TqField wrapper;
  EXPECT_EQ(wrapper.objectId(), TqDbObjectId::kNull);
  EXPECT_EQ(wrapper.openObject(), nullptr);
  EXPECT_EQ(wrapper.evaluatedText().str(), L"");
  EXPECT_EQ(wrapper.fieldCodeText().str(), L"");
  EXPECT_EQ(wrapper.clone(), nullptr);
  wrapper.updateField(db());
  wrapper.closeObject(nullptr);
}

TEST_F(FieldWrappers, AttachingNothingOrAnInvalidIdKeepsWhatWasHeld) {
  TqDbField* memory = memoryField(L"m");
  TqDbObjectId id = databaseField(L"d");
  TqDbObjectId stale;
  {
    // The database ends with this block, so stale keeps an id whose database is gone. The field is
    // closed first, while its database still exists.
    TqDbDatabase gone;
    auto* field = new TqDbField;
    gone.addObject(field, stale);
    field->close();
  }
  struct Case {
    const char* what;
    bool byPointer;
  };
  for (const Case& c : {Case{"held by pointer", true}, Case{"held by id", false}}) {
    SCOPED_TRACE(c.what);
    TqField wrapper;
    if (c.byPointer) {
      wrapper.attach(memory);
    } else {
      wrapper.attach(id);
    }
    TqDbField* before = fieldOf(wrapper);
    // Null pointer, null id and stale id are tried one after the other, and the held field is
    // compared once after all three, so none of them may act like detach.
    wrapper.attach(static_cast<TqDbField*>(nullptr));
    wrapper.attach(TqDbObjectId::kNull);
    wrapper.attach(stale);
    EXPECT_EQ(fieldOf(wrapper), before);
    wrapper.detach();
    EXPECT_EQ(wrapper.openObject(), nullptr);
    EXPECT_EQ(wrapper.objectId(), TqDbObjectId::kNull);
  }
  // The wrapper does not own a field in memory. After attach and detach in the first round the
  // test still has to delete it, once, outside the loop.
  delete memory;
}

TEST_F(FieldWrappers, OnceItsDrawingIsClosedAWrapperHoldsNothingThatOpens) {
  TqApDocManager* documents = tqDocManagerPtr();
  TqApDocument* drawing = documents->newDocument(L"Closing.dwg");
  TqDbObjectId id = databaseField(L"a<<\\TqText \"sub\">>b");
  // The field must lie in the new drawing. In another database its id would outlive closeDocument
  // and the checks below would test nothing.
  ASSERT_EQ(id.database(), drawing->database());
  TqField wrapper;
  wrapper.attach(id);
  ASSERT_EQ(wrapper.objectId(), id);
  ASSERT_TRUE(documents->closeDocument(drawing));

  EXPECT_FALSE(id.isValid());
  EXPECT_EQ(wrapper.objectId(), TqDbObjectId::kNull) << "the id of a closed drawing is no id";
  EXPECT_EQ(wrapper.openObject(), nullptr);
  EXPECT_EQ(wrapper.evaluatedText().str(), L"");
  EXPECT_EQ(wrapper.fieldCodeText().str(), L"");
  EXPECT_EQ(wrapper.clone(), nullptr);
  wrapper.updateField(db());
  TqFieldItemArray items;
  // One item put in beforehand tells an untouched list from a cleared one: the length stays 1,
  // where clearing would give 0.
  items.addItem(L"kept");
  wrapper.getSubFields(items);
  ASSERT_EQ(items.length(), 1) << "a field that cannot be opened leaves the list as it was";
  wrapper.setSubFields(items);
  wrapper.insertField(items, 0, 0);
  EXPECT_EQ(TqHostTesting::counters().closedAccesses, 0);
}

TEST_F(FieldWrappers, ADatabaseFieldIsHeldByIdAndOpenedAndClosedAroundEachUse) {
  TqDbObjectId id = databaseField(L"\\TqText \"in the drawing\"");
  TqDbField* field = nullptr;
  tqdbOpenObject(field, id, nullptr, TqDb::kForWrite);
  TqField wrapper;
  wrapper.attach(field);  // attached while open: only the id is kept
  field->close();
  EXPECT_EQ(wrapper.objectId(), id);
  // The count is taken after attach and objectId, so the three opens expected below belong to
  // evaluatedText, fieldCodeText and updateField, one each.
  int opens = TqHostTesting::counters().opensMade;
  EXPECT_EQ(wrapper.evaluatedText().str(), L"in the drawing");
  // The code was given bare, and fieldCodeText returns it between << and >>.
  EXPECT_EQ(wrapper.fieldCodeText().str(), L"<<\\TqText \"in the drawing\">>");
  wrapper.updateField(db());
  EXPECT_EQ(TqHostTesting::counters().opensMade, opens + 3) << "each use opened the field once";
  // Unlike the three calls above, openObject leaves the field open for its caller. It needs a
  // matching closeObject, after which the open count is 0 again.
  TqDbField* opened = wrapper.openObject();
  ASSERT_EQ(opened, field);
  EXPECT_TRUE(opened->isWriteEnabled());
  wrapper.closeObject(opened);
  EXPECT_EQ(TqHostTesting::openCount(field), 0);
}

TEST_F(FieldWrappers, AFieldInMemoryIsUsedInPlaceAndNeverClosed) {
  TqDbField* field = memoryField(L"\\TqText \"here\"");
  TqField wrapper;
  wrapper.attach(field);
  EXPECT_EQ(wrapper.objectId(), TqDbObjectId::kNull);
  EXPECT_EQ(wrapper.openObject(), field);
  int opens = TqHostTesting::counters().opensMade;
  EXPECT_EQ(wrapper.evaluatedText().str(), L"here");
  // For a field without an id closeObject must do nothing. A close passed on to the field would be
  // one without an open, which strayCloses is there to show.
  wrapper.closeObject(field);
  EXPECT_EQ(TqHostTesting::counters().opensMade, opens);
  EXPECT_EQ(TqHostTesting::counters().strayCloses, 0);
  delete field;
}

TEST_F(FieldWrappers, APointerBecomesAnIdOnceTheFieldJoinsADatabase) {
  struct Case {
    const char* what;
    bool asSubField;  // joins as a sub-field of a database field, or as an object's field
  };
  for (const Case& c : {Case{"attached to an object", false}, Case{"written into a parent", true}}) {
    SCOPED_TRACE(c.what);
    TqDbField* field = memoryField(L"joins");
    TqField wrapper;
    wrapper.attach(field);
    TqDbObjectId joined;
    if (c.asSubField) {
      TqDbObjectId parentId = databaseField(L"parent");
      TqDbField* parent = nullptr;
      tqdbOpenObject(parent, parentId, nullptr, TqDb::kForWrite);
      TqArray<TqDbField*> children(0, 8);
      children.append(field);
      // kTakeChildren hands the child to the parent, which is why the test deletes the field in
      // neither round.
      parent->setFieldCode(L"parent <<joins>>", TqDbField::kTakeChildren, &children);
      parent->close();
    } else {
      auto* text = new TqDbText;
      TqDbObjectId textId;
      db()->addObject(text, textId);
      text->setField(L"TEXT", field, joined);
      // The field has to be closed here, since the checks below expect a count of exactly 1 after
      // openObject and 0 after closeObject.
      field->close();
      text->close();
    }
    ASSERT_TRUE(field->objectId().isValid());
    EXPECT_EQ(wrapper.objectId(), field->objectId()) << "objectId asks the field itself";
    // The wrapper was attached when the field had no id and is not attached again, so it must
    // notice the change by itself.
    TqDbField* opened = wrapper.openObject();
    EXPECT_EQ(opened, field);
    EXPECT_TRUE(TqHostTesting::openCount(field) == 1) << "opened by id from now on";
    wrapper.closeObject(opened);
    EXPECT_EQ(TqHostTesting::openCount(field), 0);
  }
}

// Nothing is attached, so closeObject has only the field passed to it to go by, and that field has
// no object id.
TEST_F(FieldWrappers, ClosingAnInMemoryFieldNeverClosesIt) {
  TqDbField* field = memoryField(L"x");
  TqField wrapper;
  wrapper.closeObject(field);  // the wrapper's own state does not matter
  EXPECT_EQ(TqHostTesting::counters().strayCloses, 0);
  delete field;
}

TEST_F(FieldWrappers, EvaluatedTextIsOneLine) {
  struct Case {
    const wchar_t* code;
    const wchar_t* text;
  };
  // A pair \r\n or a lone \n becomes one space, and a lone \r stays. So \n\r\n\r splits into \n,
  // \r\n and \r and gives two spaces and \r, while \r\r\n gives \r and one space.
  const Case cases[] = {
      {L"\\TqText \"one\r\ntwo\nthree\"", L"one two three"},
      {L"\\TqText \"cr\ronly\"", L"cr\ronly"},
      {L"\\TqText \"\n\r\n\r\"", L"  \r"},
      {L"\\TqText \"\r\r\n\"", L"\r "},
  };
  for (const Case& c : cases) {
    TqDbField* field = memoryField(c.code);
    TqField wrapper;
    wrapper.attach(field);
    EXPECT_EQ(wrapper.evaluatedText().str(), c.text);
    delete field;
  }
}

TEST_F(FieldWrappers, UpdateFieldEvaluatesWithTheGivenDrawing) {
  std::tm t{};
  // tm_year counts from 1900, so 126 means 2026, and the zeroed tm_mon means January. Only the day
  // reaches the text, so 1 or 2 tells which evaluation wrote it.
  t.tm_year = 126;
  t.tm_mday = 1;
  TqHostTesting::setClock(t);
  TqDbObjectId id = databaseField(L"<<\\TqDate \\f \"d\">>/<<\\TqFileName>>");
  TqField wrapper;
  wrapper.attach(id);
  // Reading does not evaluate, as the next check shows, so this text was already in the field when
  // the wrapper was attached.
  EXPECT_EQ(wrapper.evaluatedText().str(), L"1/Drawing1.dwg");
  t.tm_mday = 2;
  TqHostTesting::setClock(t);
  EXPECT_EQ(wrapper.evaluatedText().str(), L"1/Drawing1.dwg") << "reading the text does not evaluate";
  TqDbDatabase other(L"Other.dwg");
  // The drawing passed in decides what \TqFileName gives, not the one the field lies in. Both
  // halves of the text change, so both sub-fields were evaluated anew.
  wrapper.updateField(&other);
  EXPECT_EQ(wrapper.evaluatedText().str(), L"2/Other.dwg");
}

TEST_F(FieldWrappers, CloneOfADatabaseFieldIsAWrapperOfAnInMemoryCopy) {
  TqDbObjectId id = databaseField(L"copy <<\\TqText \"me\">>");
  TqField wrapper;
  wrapper.attach(id);
  // The unique_ptr frees the new wrapper only. The copied field is a separate object and needs its
  // own delete at the end.
  std::unique_ptr<TqField> copy(wrapper.clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->objectId(), TqDbObjectId::kNull);
  TqDbField* copied = fieldOf(*copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, peek(id));
  EXPECT_EQ(TqHostTesting::fieldCode(copied), L"copy <<\\TqText \"me\">>");
  EXPECT_EQ(copy->evaluatedText().str(), L"copy me");
  EXPECT_EQ(TqHostTesting::holderOf(copied), nullptr) << "the copy belongs to nobody";
  EXPECT_EQ(TqHostTesting::openCount(peek(id)), 0) << "the source was closed again";
  delete copied;  // whoever holds a copy deletes it
}

TEST_F(FieldWrappers, CloneOfAnInMemoryFieldIsADistinctCopy) {
  TqDbField* field = memoryField(L"<<a>>");
  TqField wrapper;
  wrapper.attach(field);
  std::unique_ptr<TqField> copy(wrapper.clone());
  ASSERT_NE(copy, nullptr);
  TqDbField* copied = fieldOf(*copy);
  EXPECT_NE(copied, field);
  // The copy goes down to the sub-fields. If both fields shared the child, deleting one of them
  // would leave the other with a dangling pointer.
  EXPECT_NE(TqHostTesting::subFields(copied)[0], TqHostTesting::subFields(field)[0]);
  delete copied;
  delete field;
}

TEST_F(FieldWrappers, AFieldThatCannotBeOpenedGivesEmptyResults) {
  TqDbObjectId id = databaseField(L"\\TqText \"gone\"");
  TqDbField* field = nullptr;
  tqdbOpenObject(field, id, nullptr, TqDb::kForWrite);
  // Erasing differs from closing the drawing: the id stays valid, so objectId still returns it,
  // and only opening fails.
  field->erase();
  field->close();
  TqField wrapper;
  wrapper.attach(id);
  EXPECT_EQ(wrapper.objectId(), id);
  EXPECT_EQ(wrapper.openObject(), nullptr);
  EXPECT_EQ(wrapper.evaluatedText().str(), L"");
  EXPECT_EQ(wrapper.fieldCodeText().str(), L"");
  EXPECT_EQ(wrapper.clone(), nullptr);
  int opens = TqHostTesting::counters().opensMade;
  wrapper.updateField(db());
  EXPECT_EQ(TqHostTesting::counters().opensMade, opens);
}

TEST_F(FieldWrappers, DeletingAWrapperLeavesItsFieldAsItWas) {
  TqDbObjectId id = databaseField(L"stays");
  auto* wrapper = new TqField;
  wrapper->attach(id);
  TqDbField* open = wrapper->openObject();
  // The destructor neither closes nor deletes the field, so whoever called openObject must still
  // close it through the pointer, as done below.
  delete wrapper;
  EXPECT_EQ(TqHostTesting::openCount(open), 1) << "still open, as the wrapper left it";
  open->close();
  TqDbField* memory = memoryField(L"mem");
  wrapper = new TqField;
  wrapper->attach(memory);
  delete wrapper;
  EXPECT_TRUE(TqHostTesting::isLiveField(memory));
  delete memory;
}

}  // namespace
