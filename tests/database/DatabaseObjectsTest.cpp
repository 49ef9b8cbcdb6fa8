// Object ids, opening and closing, erasing, deleting, named fields and text objects.
#include "DatabaseTestSupport.h"

#include <tqhost/database/DbObject.h>

namespace {

using ObjectIds = DatabaseTest;
using OpenClose = DatabaseTest;
using ObjectLifetime = DatabaseTest;
using NamedFields = DatabaseTest;

// A null id and an id whose database is gone are told apart: this one opens with kNullObjectId,
// while the id of a destroyed database gives kInvalidObjectId.
TEST_F(ObjectIds, NullIdIsNotValidAndOpensNothing) {
  EXPECT_FALSE(TqDbObjectId::kNull.isValid());
  EXPECT_TRUE(TqDbObjectId::kNull.isNull());
  EXPECT_EQ(TqDbObjectId(), TqDbObjectId::kNull);
  EXPECT_EQ(TqDbObjectId::kNull.database(), nullptr);
  TqDbObject* object = nullptr;
  EXPECT_EQ(tqdbOpenObject(object, TqDbObjectId::kNull, nullptr, TqDb::kForWrite), TqDb::kNullObjectId);
  EXPECT_EQ(object, nullptr);
}

// The object gets its id from addObject, not from its constructor, and comes back open, so the
// caller still owes it a close. The same id arrives both in the out parameter and on the object.
TEST_F(ObjectIds, AddedObjectGetsAValidIdOfItsDatabase) {
  auto* text = new TqDbText(L"x");
  EXPECT_FALSE(text->objectId().isValid());
  TqDbObjectId id;
  ASSERT_EQ(db()->addObject(text, id), TqDb::kOk);
  EXPECT_TRUE(id.isValid());
  EXPECT_EQ(id, text->objectId());
  EXPECT_EQ(id.database(), db());
  EXPECT_EQ(text->database(), db());
  EXPECT_TRUE(text->isOwned());
  EXPECT_TRUE(text->isWriteEnabled()) << "a new object is handed back open for write";
  EXPECT_EQ(text->close(), TqDb::kOk);
  EXPECT_FALSE(text->isReadEnabled());
}

TEST_F(ObjectIds, AddObjectRefusesWhatBelongsElsewhere) {
  TqDbObjectId id;
  EXPECT_EQ(db()->addObject(nullptr, id), TqDb::kInvalidInput);
  TqDbObjectId first = addText();
  TqDbObject* opened = nullptr;
  tqdbOpenObject(opened, first, nullptr, TqDb::kForRead);
  // The object already belongs to the working drawing, so even its own database refuses it, and
  // the id handed in is still null afterwards.
  EXPECT_EQ(db()->addObject(opened, id), TqDb::kAlreadyOwned);
  EXPECT_EQ(id, TqDbObjectId::kNull);
  opened->close();
  TqDbDatabase other(L"other.dwg");
  // The pointer outlives the close, since the drawing still owns the object. Being closed does not
  // free it to join another database: ownership decides, not the open state.
  EXPECT_EQ(other.addObject(opened, id), TqDb::kAlreadyOwned);
}

TEST_F(ObjectIds, IdsOfADestroyedDatabaseStopBeingValid) {
  TqDbObjectId id;
  {
    // The inner scope destroys the side database, and its field with it, before the checks below.
    // The id is declared outside so that it can be examined afterwards.
    TqDbDatabase side(L"side.dwg");
    auto* field = new TqDbField;
    side.addObject(field, id);
    field->close();
    EXPECT_TRUE(id.isValid());
    EXPECT_EQ(TqHostTesting::counters().liveFields, 1);
  }
  // The id now stands between two states: no longer valid, yet not null either, because it once
  // named an object. Code that tests isNull alone would take it for usable.
  EXPECT_FALSE(id.isValid());
  EXPECT_FALSE(id.isNull());
  EXPECT_EQ(TqHostTesting::counters().liveFields, 0);
  TqDbObject* object = nullptr;
  EXPECT_EQ(tqdbOpenObject(object, id, nullptr, TqDb::kForRead), TqDb::kInvalidObjectId);
}

TEST_F(OpenClose, OpensNestAndEachCloseEndsOne) {
  TqDbObjectId id = addText();
  TqDbObject* a = nullptr;
  TqDbObject* b = nullptr;
  ASSERT_EQ(tqdbOpenObject(a, id, nullptr, TqDb::kForRead), TqDb::kOk);
  EXPECT_TRUE(a->isReadEnabled());
  EXPECT_FALSE(a->isWriteEnabled());
  // An open for write is granted on top of the read that is still in force. Both opens return the
  // same pointer, so writability belongs to the object and shows through a as well.
  ASSERT_EQ(tqdbOpenObject(b, id, nullptr, TqDb::kForWrite), TqDb::kOk);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(b->isWriteEnabled());
  EXPECT_EQ(TqHostTesting::openCount(a), 2);
  // The counter counts opens, not objects: one object opened twice gives 2, the same as its own
  // open count.
  EXPECT_EQ(TqHostTesting::counters().openObjects, 2);
  b->close();
  EXPECT_FALSE(a->isWriteEnabled()) << "the last open, for write, has ended";
  EXPECT_TRUE(a->isReadEnabled());
  a->close();
  EXPECT_EQ(TqHostTesting::counters().openObjects, 0);
}

TEST_F(OpenClose, CloseOfAnObjectThatIsNotOpenIsCounted) {
  TqDbObjectId id = addText();
  TqDbObject* object = nullptr;
  tqdbOpenObject(object, id, nullptr, TqDb::kForRead);
  object->close();
  // The count is taken as a difference, so the check does not depend on what the setup calls may
  // have added.
  int before = TqHostTesting::counters().strayCloses;
  EXPECT_EQ(object->close(), TqDb::kWasNotOpen);
  EXPECT_EQ(TqHostTesting::counters().strayCloses, before + 1);
  TqDbField memory;
  EXPECT_EQ(memory.close(), TqDb::kOk) << "an object in memory is never opened and never closed";
  EXPECT_EQ(TqHostTesting::counters().strayCloses, before + 1);
  TqHostTesting::reset();  // the stray close was the point: the fixture's checks start afresh
}

TEST_F(OpenClose, OpenChecksKindModeAndErasure) {
  TqDbObjectId id = addText();
  struct Case {
    const char* what;
    const TqRxClass* desc;
    int mode;
    bool erase;
    bool openErased;
    int status;
  };
  // The rows share one text object, and erasing it is not undone, so the erased rows must stay
  // last. A row added after them would find the object erased and get kWasErased unless it asks
  // for erased objects.
  const Case cases[] = {
      {"any class", nullptr, TqDb::kForRead, false, false, TqDb::kOk},
      {"its class", TqDbText::desc(), TqDb::kForWrite, false, false, TqDb::kOk},
      {"its base class", TqDbObject::desc(), TqDb::kForRead, false, false, TqDb::kOk},
      {"another class", TqDbField::desc(), TqDb::kForRead, false, false, TqDb::kNotThatKind},
      {"a bad mode", nullptr, 2, false, false, TqDb::kInvalidOpenMode},
      {"erased", nullptr, TqDb::kForRead, true, false, TqDb::kWasErased},
      {"erased, asked for", nullptr, TqDb::kForRead, true, true, TqDb::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.erase) {
      TqDbObject* object = nullptr;
      // Opened with the erased flag because the second erased row finds the object already erased
      // by the first; a plain open would give null here and the erase call would crash.
      tqdbOpenObject(object, id, nullptr, TqDb::kForWrite, true);
      object->erase();
      object->close();
    }
    TqDbObject* object = reinterpret_cast<TqDbObject*>(&id);  // preset to rubbish: the call sets it
    EXPECT_EQ(tqdbOpenObject(object, id, c.desc, c.mode, c.openErased), c.status);
    // A refused open must also overwrite the preset pointer with null, as callers test the pointer
    // and not just the status.
    EXPECT_EQ(object != nullptr, c.status == TqDb::kOk);
    if (object) object->close();
    EXPECT_EQ(TqHostTesting::counters().openObjects, 0);
  }
  EXPECT_TRUE(id.isValid()) << "an erased object keeps its id";
}

TEST_F(OpenClose, TypedOpenRefusesAnObjectOfAnotherClassAndLeavesItClosed) {
  TqDbObjectId id = addText();
  TqDbField* field = nullptr;
  // The class asked for, TqDbObject, does fit a text object. The refusal comes from the type of
  // the pointer, TqDbField, which is checked as well. An open left behind would be reported by the
  // fixture's TearDown.
  EXPECT_EQ(tqdbOpenObject(field, id, TqDbObject::desc(), TqDb::kForWrite), TqDb::kNotThatKind);
  EXPECT_EQ(field, nullptr);
  TqDbText* text = nullptr;
  EXPECT_EQ(tqdbOpenObject(text, id, nullptr, TqDb::kForWrite), TqDb::kOk);
  ASSERT_NE(text, nullptr);
  text->close();
}

TEST_F(OpenClose, UseOfAClosedObjectIsCounted) {
  TqDbObjectId id = databaseField(L"x");
  // peek gives the pointer without an open, so the read that follows counts as a use of a closed
  // object.
  TqDbField* field = peek(id);
  int before = TqHostTesting::counters().closedAccesses;
  field->getFieldCode(0);
  EXPECT_EQ(TqHostTesting::counters().closedAccesses, before + 1);
  tqdbOpenObject(field, id, nullptr, TqDb::kForRead);
  field->getFieldCode(0);
  EXPECT_EQ(TqHostTesting::counters().closedAccesses, before + 1) << "reading while open for read";
  // Two in total: one for the read while closed and one for this write. The read in between, under
  // an open for read, added nothing.
  field->setFieldCode(L"y");
  EXPECT_EQ(TqHostTesting::counters().closedAccesses, before + 2) << "writing while open only for read";
  field->close();
  TqHostTesting::reset();  // the uses were the point: the fixture's checks start afresh
}

TEST_F(ObjectLifetime, DeletingAnObjectInADatabaseLetsGoOfItsId) {
  TqDbObjectId id = addText();
  int count = db()->objectCount();
  TqDbObject* object = nullptr;
  tqdbOpenObject(object, id, nullptr, TqDb::kForWrite);
  // The object is deleted while open for write, and no close may follow, since the pointer is
  // dead. The open count must drop by itself.
  delete object;
  EXPECT_FALSE(id.isValid());
  EXPECT_EQ(db()->objectCount(), count - 1);
  EXPECT_EQ(TqHostTesting::counters().openObjects, 0) << "its open went with it";
}

TEST_F(ObjectLifetime, AnObjectInMemoryDeletesWhatItHolds) {
  auto* text = new TqDbText(L"t");
  TqDbField* field = memoryField(L"a <<b>> c");
  TqDbObjectId fieldId;
  ASSERT_EQ(text->setField(L"TEXT", field, fieldId), TqDb::kOk);
  // The text is in no database, so the field gets no id even though attaching it succeeded.
  EXPECT_EQ(fieldId, TqDbObjectId::kNull);
  EXPECT_EQ(TqHostTesting::holderOf(field), text);
  EXPECT_TRUE(field->isOwned());
  EXPECT_FALSE(text->isOwned()) << "in memory and held by nobody: its maker owns it";
  // The code "a <<b>> c" makes two fields, the outer one and a sub-field for b. Deleting the text
  // frees both.
  EXPECT_EQ(TqHostTesting::counters().liveFields, 2);
  delete text;
  EXPECT_EQ(TqHostTesting::counters().liveFields, 0);
}

TEST_F(ObjectLifetime, ObjectsJoinADatabaseWithWhatTheyHold) {
  auto* text = new TqDbText;
  TqDbField* field = memoryField(L"<<a>><<b>>");
  TqDbObjectId fieldId;
  text->setField(L"TEXT", field, fieldId);
  TqDbObjectId textId;
  // The field was attached while the text was still in memory, so it joins here together with its
  // two sub-fields. Only the text is handed back open and needs closing.
  db()->addObject(text, textId);
  text->close();
  EXPECT_TRUE(field->objectId().isValid());
  for (TqDbField* sub : TqHostTesting::subFields(field)) EXPECT_TRUE(sub->objectId().isValid());
  EXPECT_EQ(TqHostTesting::openCount(field), 0) << "what joins with its holder is not opened";
}

TEST_F(ObjectLifetime, DeletingAHeldFieldMakesItsHolderForgetIt) {
  TqDbField* parent = memoryField(L"a<<b>>c<<d>>");
  std::vector<TqDbField*> subs = TqHostTesting::subFields(parent);
  ASSERT_EQ(subs.size(), 2u);
  // The vector is the test's own list and still holds the dead pointer after this, so the
  // remaining sub-fields are fetched anew below. The marker of the deleted one leaves the code:
  // "a<<b>>c<<d>>" becomes "ac<<d>>".
  delete subs[0];
  EXPECT_EQ(TqHostTesting::fieldCode(parent), L"ac<<d>>");
  EXPECT_EQ(TqHostTesting::subFields(parent).size(), 1u);
  delete parent;  // the deleted sub-field is not deleted again
  EXPECT_EQ(TqHostTesting::counters().badFieldDeletes, 0);
}

TEST_F(ObjectLifetime, SubFieldsOfADeletedDatabaseFieldStayErasedWithTheDatabase) {
  TqDbObjectId id = databaseField(L"x<<y>>");
  TqDbField* field = nullptr;
  tqdbOpenObject(field, id, nullptr, TqDb::kForWrite);
  // The sub-field's id has to be read before the delete, because the way to it leads through the
  // parent.
  TqDbObjectId subId = TqHostTesting::subFields(field)[0]->objectId();
  delete field;
  EXPECT_FALSE(id.isValid());
  // The two ids end differently: the deleted field's is no longer valid, while the sub-field's
  // stays valid but opens as erased.
  EXPECT_TRUE(subId.isValid());
  TqDbObject* sub = nullptr;
  EXPECT_EQ(tqdbOpenObject(sub, subId, nullptr, TqDb::kForRead), TqDb::kWasErased);
}

TEST_F(NamedFields, AFieldAttachedInADatabaseJoinsItOpenForWrite) {
  TqDbObjectId textId = addText(L"own");
  TqDbText* text = nullptr;
  tqdbOpenObject(text, textId, nullptr, TqDb::kForWrite);
  EXPECT_FALSE(text->hasFields());
  auto* field = new TqDbField;
  field->setFieldCode(L"\\TqText \"shown\"");
  TqDbObjectId fieldId;
  ASSERT_EQ(text->setField(L"TEXT", field, fieldId), TqDb::kOk);
  EXPECT_TRUE(fieldId.isValid());
  EXPECT_EQ(fieldId, field->objectId());
  EXPECT_TRUE(field->isWriteEnabled());
  // Attaching to a text in a drawing hands the field back open for write, so this close is owed,
  // unlike for a field that joins along with its holder.
  field->close();
  EXPECT_TRUE(text->hasFields());
  // The field's result takes the place of the text "own" given at creation.
  EXPECT_STREQ(text->textString(), L"shown");

  TqDbField* fetched = nullptr;
  EXPECT_EQ(text->getField(L"TEXT", fetched, TqDb::kForWrite), TqDb::kOk);
  EXPECT_EQ(fetched, field);
  EXPECT_TRUE(fetched->isWriteEnabled());
  fetched->close();
  EXPECT_EQ(text->getField(L"text", fetched, TqDb::kForRead), TqDb::kKeyNotFound) << "names match exactly";
  EXPECT_EQ(fetched, nullptr);
  // The name exists, so the refusal is due to the mode 7 alone.
  EXPECT_EQ(text->getField(L"TEXT", fetched, 7), TqDb::kInvalidOpenMode);
  text->close();
}

TEST_F(NamedFields, SetFieldRefusesFieldsThatBelongElsewhere) {
  auto* text = new TqDbText;
  TqDbField* parent = memoryField(L"<<sub>>");
  TqDbField* sub = TqHostTesting::subFields(parent)[0];
  TqDbObjectId id;
  EXPECT_EQ(text->setField(L"TEXT", sub, id), TqDb::kAlreadyOwned);
  EXPECT_EQ(text->setField(nullptr, parent, id), TqDb::kInvalidInput);
  EXPECT_EQ(text->setField(L"", parent, id), TqDb::kInvalidInput);
  EXPECT_EQ(text->setField(L"TEXT", nullptr, id), TqDb::kInvalidInput);
  EXPECT_FALSE(text->hasFields());
  ASSERT_EQ(text->setField(L"TEXT", parent, id), TqDb::kOk);
  EXPECT_EQ(text->setField(L"TEXT", parent, id), TqDb::kOk) << "attaching again under the same name is harmless";
  EXPECT_EQ(TqHostTesting::holderOf(parent), text);
  // An object cannot hold the object that holds it.
  TqDbField* named = memoryField(L"n");
  // Fields can hold named fields too. This builds a chain of text, parent, sub and named, which
  // the delete of the text at the end frees as a whole.
  ASSERT_EQ(sub->setField(L"N", named, id), TqDb::kOk);
  auto* loose = memoryField(L"loose");
  TqDbField* inner = memoryField(L"inner");
  ASSERT_EQ(loose->setField(L"I", inner, id), TqDb::kOk);
  // loose already holds inner, so the reverse would close a ring in which each owns the other. The
  // refusal leaves loose without a holder, and the test must delete it itself.
  EXPECT_EQ(inner->setField(L"O", loose, id), TqDb::kAlreadyOwned);
  EXPECT_EQ(TqHostTesting::holderOf(loose), nullptr);
  delete loose;
  delete text;
}

TEST_F(NamedFields, AReplacedFieldLeavesButIsNotFreed) {
  TqDbObjectId textId = addText();
  TqDbText* text = nullptr;
  tqdbOpenObject(text, textId, nullptr, TqDb::kForWrite);
  TqDbField* first = memoryField(L"1");
  TqDbField* second = memoryField(L"2");
  TqDbObjectId firstId;
  TqDbObjectId secondId;
  text->setField(L"TEXT", first, firstId);
  first->close();
  text->setField(L"TEXT", second, secondId);
  second->close();
  EXPECT_STREQ(text->textString(), L"2");
  // Replacing erases the first field but keeps its memory, so pointers to it remain usable, while
  // opening it by its id fails with kWasErased.
  EXPECT_TRUE(TqHostTesting::isLiveField(first));
  TqDbField* opened = nullptr;
  EXPECT_EQ(tqdbOpenObject(opened, firstId, nullptr, TqDb::kForRead), TqDb::kWasErased);
  text->close();
}

TEST_F(NamedFields, DeletingOneNamedFieldLeavesTheOthersInPlace) {
  TqDbText text;
  TqDbField* first = memoryField(L"1");
  TqDbField* second = memoryField(L"2");
  TqDbObjectId id;
  ASSERT_EQ(text.setField(L"A", first, id), TqDb::kOk);
  ASSERT_EQ(text.setField(L"B", second, id), TqDb::kOk);
  delete first;
  TqDbField* fetched = nullptr;
  EXPECT_EQ(text.getField(L"A", fetched, TqDb::kForRead), TqDb::kKeyNotFound) << "the object forgot the deleted field";
  EXPECT_EQ(text.getField(L"B", fetched, TqDb::kForRead), TqDb::kOk);
  EXPECT_EQ(fetched, second);
  EXPECT_TRUE(text.hasFields());
  // With both fields deleted the text holds nothing, so its destructor at the end of the test has
  // no field left to delete.
  delete second;
  EXPECT_FALSE(text.hasFields());
}

TEST_F(NamedFields, TextObjectShowsItsOwnTextWithoutAField) {
  TqDbText text(L"plain");
  EXPECT_STREQ(text.textString(), L"plain");
  // A null string is accepted and reads back as an empty one, not as a null pointer.
  text.setTextString(nullptr);
  EXPECT_STREQ(text.textString(), L"");
}

}  // namespace
