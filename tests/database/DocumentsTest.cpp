// Documents, the working database and transactions.
#include "DatabaseTestSupport.h"

namespace {

using Documents = DatabaseTest;
using Transactions = DatabaseTest;

// The body sets nothing up, so the drawing must already be there when the test starts. Count and
// pointer are asserted, not just expected, because the lines after them dereference the document.
TEST_F(Documents, StartUpOpensOneUntitledDrawingAsTheWorkingDatabase) {
  TqApDocManager* manager = tqDocManagerPtr();
  ASSERT_EQ(manager->documentCount(), 1);
  TqApDocument* document = manager->curDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_STREQ(document->fileName(), L"Drawing1.dwg");
  EXPECT_EQ(tqdbHostApplicationServices()->workingDatabase(), document->database());
  EXPECT_NE(document->transactionManager(), nullptr);
}

TEST_F(Documents, NewDocumentsBecomeCurrentAndClosingOneDestroysItsDrawing) {
  TqApDocManager* manager = tqDocManagerPtr();
  TqApDocument* first = manager->curDocument();
  TqApDocument* second = manager->newDocument(L"/plans/B.dwg");
  EXPECT_EQ(manager->curDocument(), second);
  EXPECT_EQ(manager->documentCount(), 2);
  // databaseField is given no document, so the id tells where the field went: into B, which became
  // current when it was created.
  TqDbObjectId id = databaseField(L"in B <<sub>>");
  EXPECT_EQ(id.database(), second->database());
  // One field for the whole code and one for the sub-field <<sub>> inside it.
  EXPECT_EQ(TqHostTesting::counters().liveFields, 2);
  EXPECT_TRUE(manager->closeDocument(second));
  // The id outlives the object it names. Once its drawing is destroyed it has to report itself
  // invalid, and both fields must be gone from the count.
  EXPECT_FALSE(id.isValid());
  EXPECT_EQ(TqHostTesting::counters().liveFields, 0);
  EXPECT_EQ(manager->curDocument(), first);
  EXPECT_FALSE(manager->closeDocument(second)) << "a document the manager no longer knows";
  EXPECT_FALSE(manager->setCurDocument(nullptr));
  // Only indexes from 0 to count - 1 give a document. With one left, 1 and -1 both lie outside and
  // give null.
  EXPECT_EQ(manager->documentAt(1), nullptr);
  EXPECT_EQ(manager->documentAt(-1), nullptr);
  EXPECT_EQ(manager->documentAt(0), first);
  // Closing the last document leaves neither a current document nor a working database; no new
  // drawing takes its place.
  EXPECT_TRUE(manager->closeDocument(first));
  EXPECT_EQ(manager->curDocument(), nullptr);
  EXPECT_EQ(tqdbHostApplicationServices()->workingDatabase(), nullptr);
}

// The extra drawing makes the count 2 and becomes current, so a reset that only switched documents
// would still fail the count of 1.
TEST_F(Documents, ResetBringsBackTheStartUpDrawing) {
  tqDocManagerPtr()->newDocument(L"x.dwg");
  TqHostTesting::reset();
  EXPECT_EQ(tqDocManagerPtr()->documentCount(), 1);
  EXPECT_STREQ(tqDocManagerPtr()->curDocument()->fileName(), L"Drawing1.dwg");
}

TEST_F(Transactions, ObjectsOpenedInATransactionAreClosedWhenItEnds) {
  TqDbObjectId fieldId = databaseField(L"f");
  TqDbObjectId textId = addText();
  TqDbTransactionManager* tm = tqDocManagerPtr()->curDocument()->transactionManager();
  TqDbObject* object = nullptr;
  // Without an active transaction nothing is opened: the call reports it by status and the pointer
  // stays null.
  EXPECT_EQ(tm->getObject(object, fieldId, TqDb::kForWrite), TqDb::kNoActiveTransaction);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(tm->endTransaction(), TqDb::kNoActiveTransaction);

  // startTransaction returns the nesting depth, 1 for the outer transaction and 2 for the one
  // started inside it.
  EXPECT_EQ(tm->startTransaction(), 1);
  TqDbField* field = nullptr;
  ASSERT_EQ(tm->getObject(field, fieldId, TqDb::kForWrite), TqDb::kOk);
  EXPECT_TRUE(field->isWriteEnabled());
  EXPECT_EQ(tm->startTransaction(), 2);
  TqDbText* text = nullptr;
  ASSERT_EQ(tm->getObject(text, textId, TqDb::kForRead), TqDb::kOk);
  // The field variable is reused on purpose. A type mismatch sets the caller's pointer to null,
  // even though the object it pointed to is still open in the outer transaction.
  EXPECT_EQ(tm->getObject(field, textId, TqDb::kForRead), TqDb::kNotThatKind);
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(tm->endTransaction(), TqDb::kOk);
  // The one object still open is the field, which belongs to the outer transaction. Ending the
  // inner one must not close it.
  EXPECT_EQ(TqHostTesting::counters().openObjects, 1) << "the inner transaction closed its two opens";
  EXPECT_EQ(tm->endTransaction(), TqDb::kOk);
  EXPECT_EQ(tm->numActiveTransactions(), 0);
}

TEST_F(Transactions, AnObjectDeletedInATransactionIsSkippedAtItsEnd) {
  TqDbObjectId id = addText();
  TqDbTransactionManager* tm = tqDocManagerPtr()->curDocument()->transactionManager();
  tm->startTransaction();
  TqDbObject* object = nullptr;
  ASSERT_EQ(tm->getObject(object, id, TqDb::kForWrite), TqDb::kOk);
  // The transaction opened this object and would close it at its end. Deleting it first means
  // endTransaction must leave it out, which strayCloses staying at 0 shows.
  delete object;
  EXPECT_EQ(tm->endTransaction(), TqDb::kOk);
  EXPECT_EQ(TqHostTesting::counters().strayCloses, 0);
}

TEST_F(Transactions, ObjectsOfOtherDrawingsAndErasedOnesAreNotOpened) {
  TqDbDatabase other(L"other.dwg");
  auto* foreign = new TqDbText;
  TqDbObjectId foreignId;
  other.addObject(foreign, foreignId);
  foreign->close();
  TqDbObjectId erasedId = addText();
  TqDbObject* erased = nullptr;
  tqdbOpenObject(erased, erasedId, nullptr, TqDb::kForWrite);
  // Erasing changes the object, hence the open for write just before. The close that follows ends
  // this open, so the transaction below starts with the object closed.
  erased->erase();
  erased->close();

  TqDbTransactionManager* tm = tqDocManagerPtr()->curDocument()->transactionManager();
  tm->startTransaction();
  TqDbObject* object = nullptr;
  EXPECT_EQ(tm->getObject(object, foreignId, TqDb::kForRead), TqDb::kWrongDatabase);
  EXPECT_EQ(tm->getObject(object, erasedId, TqDb::kForWrite), TqDb::kWasErased);
  // The fourth argument admits erased objects: the same id that gave kWasErased one line earlier
  // now opens.
  EXPECT_EQ(tm->getObject(object, erasedId, TqDb::kForWrite, true), TqDb::kOk);
  EXPECT_EQ(tm->getObject(object, TqDbObjectId::kNull, TqDb::kForWrite), TqDb::kNullObjectId);
  tm->endTransaction();
}

// There is no endTransaction call here. Closing the document has to end the transaction and close
// the text it holds open for write.
TEST_F(Transactions, ClosingADocumentEndsItsTransactions) {
  TqApDocument* document = tqDocManagerPtr()->newDocument(L"t.dwg");
  TqDbObjectId id = addText();
  TqDbObject* object = nullptr;
  document->transactionManager()->startTransaction();
  document->transactionManager()->getObject(object, id, TqDb::kForWrite);
  tqDocManagerPtr()->closeDocument(document);
  EXPECT_EQ(TqHostTesting::counters().openObjects, 0);
}

TEST(FieldValues, HoldTheirTypeAndValue) {
  // Live values are compared with this starting count instead of zero, so the test does not depend
  // on values that exist elsewhere.
  int before = TqHostTesting::counters().liveFieldValues;
  {
    TqFdFieldValue one(1);
    EXPECT_EQ(one.dataType(), TqFdFieldValue::DataType::kLong);
    int i = 0;
    double d = 0;
    std::wstring s;
    EXPECT_TRUE(one.get(i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(one.get(d));
    EXPECT_EQ(d, 1.0);
    // Reading follows the stored type: a whole number can be read as int or double but not as
    // text, text only as text, and 2.5 as double but not as int, so nothing is silently truncated.
    EXPECT_FALSE(one.get(s));
    TqFdFieldValue text(L"t");
    EXPECT_TRUE(text.get(s));
    EXPECT_EQ(s, L"t");
    EXPECT_FALSE(text.get(i));
    TqFdFieldValue real(2.5);
    EXPECT_FALSE(real.get(i));
    EXPECT_TRUE(real.get(d));
    EXPECT_EQ(d, 2.5);
    TqFdFieldValue none;
    EXPECT_EQ(none.dataType(), TqFdFieldValue::DataType::kUnknown);
    TqFdFieldValue copy(one);
    EXPECT_TRUE(copy == one);
    EXPECT_FALSE(copy == text);
    copy = text;
    EXPECT_TRUE(copy == text);
    // A null text pointer is accepted and gives the same value as empty text.
    EXPECT_TRUE(TqFdFieldValue(static_cast<const wchar_t*>(nullptr)) == TqFdFieldValue(L""));
    // The five are one, text, real, none and copy. The two temporaries of the line above died at
    // the end of that statement, and the assignment to copy made no new object.
    EXPECT_EQ(TqHostTesting::counters().liveFieldValues, before + 5);
  }
  EXPECT_EQ(TqHostTesting::counters().liveFieldValues, before);
}

}  // namespace
