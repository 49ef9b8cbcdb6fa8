// The text field of a host object.
#include "FieldTestSupport.h"

#include <tqfdui/fieldcode/ObjectField.h>
#include <tqhost/database/FieldValue.h>

namespace {

using ObjectFields = FieldModelTest;

TEST_F(ObjectFields, ANullObjectGivesNothing) {
  TqDbField* field = reinterpret_cast<TqDbField*>(&field);  // rubbish, to see that it is reset
  // Even when the call fails the out parameter is written, so a caller may test the pointer
  // instead of the result.
  EXPECT_FALSE(createOrGetFieldForObject(nullptr, L"\\TqDate", field));
  EXPECT_EQ(field, nullptr);
}

TEST_F(ObjectFields, AnObjectWithoutFieldsGetsOneMadeFromTheCodeAndOpen) {
  auto* text = new TqDbText(L"own text");
  TqDbObjectId textId;
  db()->addObject(text, textId);
  TqDbField* field = nullptr;
  ASSERT_TRUE(createOrGetFieldForObject(text, L"Sheet <<\\TqText \"A1\">>", field));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->objectId().isValid());
  EXPECT_EQ(TqHostTesting::openCount(field), 1) << "the caller holds the field open";
  EXPECT_EQ(TqHostTesting::fieldCode(field), L"Sheet <<\\TqText \"A1\">>");
  // Making the field also evaluates it and puts the result into the object, so "own text" is
  // replaced.
  EXPECT_STREQ(text->textString(), L"Sheet A1");
  TqFdFieldValue value;
  ASSERT_EQ(field->getData(L"TQFD_FIELDTEXT_ATTDEF", value), TqDb::kOk);
  // Starting from 0 makes sure that the 1 checked below was read from the stored value.
  int number = 0;
  EXPECT_TRUE(value.get(number));
  EXPECT_EQ(number, 1);
  field->close();
  text->close();
}

TEST_F(ObjectFields, AnObjectWithATextFieldGetsThatOneUnchanged) {
  auto* text = new TqDbText;
  TqDbObjectId textId;
  db()->addObject(text, textId);
  TqDbField* first = nullptr;
  ASSERT_TRUE(createOrGetFieldForObject(text, L"first", first));
  // The first field is closed before the second call, which opens it again for its caller. The
  // code "second" is then ignored, because an existing text field wins.
  first->close();
  TqDbField* again = nullptr;
  ASSERT_TRUE(createOrGetFieldForObject(text, L"second", again));
  EXPECT_EQ(again, first);
  EXPECT_EQ(TqHostTesting::fieldCode(again), L"first");
  again->close();
  text->close();
}

TEST_F(ObjectFields, AnObjectWhoseFieldsIncludeNoTextFieldGivesNothing) {
  auto* text = new TqDbText;
  TqDbObjectId textId;
  db()->addObject(text, textId);
  TqDbObjectId otherId;
  TqDbField* other = memoryField(L"other");
  // The object now has a field, but under LABEL and not TEXT. That is enough to stop a new one
  // from being made, unlike for an object with no fields at all.
  text->setField(L"LABEL", other, otherId);
  other->close();
  // Counted after the LABEL field was made, so any further field would show as a difference.
  int fields = TqHostTesting::counters().liveFields;
  TqDbField* field = nullptr;
  EXPECT_FALSE(createOrGetFieldForObject(text, L"code", field));
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(TqHostTesting::counters().liveFields, fields) << "no field was made";
  text->close();
}

TEST_F(ObjectFields, AnObjectInMemoryOwnsTheFieldItIsGiven) {
  auto* text = new TqDbText;
  TqDbField* field = nullptr;
  ASSERT_TRUE(createOrGetFieldForObject(text, L"\\TqText \"m\"", field));
  EXPECT_FALSE(field->objectId().isValid());
  EXPECT_EQ(TqHostTesting::holderOf(field), text);
  EXPECT_STREQ(text->textString(), L"m");
  // Outside a database the object holds the field directly and deletes it with itself, so the test
  // must not delete the field too.
  delete text;
  EXPECT_FALSE(TqHostTesting::isLiveField(field));
}

}  // namespace
