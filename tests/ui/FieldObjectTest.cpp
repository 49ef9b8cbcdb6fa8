// The field object: its wrapper's ownership, its tokens in both directions,
// insertion over a range of positions, and copies.
#include "UiTestSupport.h"

namespace ui_test {
namespace {

using Words = std::vector<std::wstring>;
using FieldObject = UiTest;

// A wrapper that reports its deletion into a flag that outlives it.
class ProbeWrapper : public TqField {
public:
  explicit ProbeWrapper(bool* gone) : gone_(gone) {}
  ~ProbeWrapper() override { *gone_ = true; }

private:
  bool* gone_;
};

TEST_F(FieldObject, ANullWrapperGivesNilAndLeavesNoObject) {
  const int live = TqToolkitTesting::liveObjects();
  // A failed init has to give up the object that alloc made, as the caller gets null and has
  // nothing left to release. The unchanged live count shows that it does.
  TqOCField* object = alloc<TqOCField>()->initWithPointer(nullptr);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(TqToolkitTesting::liveObjects(), live);
}

TEST_F(FieldObject, ReleasingTheLastReferenceDeletesTheWrapperAndLeavesTheHostField) {
  TqDbObjectId id = databaseField(L"kept");
  bool gone = false;
  auto* wrapper = new ProbeWrapper(&gone);
  wrapper->attach(id);
  // The object takes the wrapper over here: the test must not delete it, and it goes with the
  // object's last reference.
  Ref<TqOCField> object = adopt(alloc<TqOCField>()->initWithPointer(wrapper));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->getPointer(), wrapper);
  EXPECT_FALSE(object->isModified());
  Ref<TqOCField> second = object;
  object = nullptr;
  EXPECT_FALSE(gone) << "another reference still holds it";
  second = nullptr;
  EXPECT_TRUE(gone);
  // The host field belongs to the drawing, so it survives its wrapper, keeps its code and is not
  // left open.
  ASSERT_NE(peek(id), nullptr);
  EXPECT_EQ(codeOf(id), L"kept");
  EXPECT_EQ(TqHostTesting::openCount(peek(id)), 0);
}

TEST_F(FieldObject, TextsComeFromTheWrapperAndAFieldThatCannotBeOpenedGivesEmptyTexts) {
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(databaseField(L"Line one\r\nline two\nthree <<\\TqText \"x\">>"));
    // A line break, whether "\r\n" or "\n", becomes one blank in the evaluated text. The code text
    // keeps the breaks and adds a pair of marks around the whole, so it ends in ">>>>": the
    // sub-field's closing marks, then the outer ones.
    EXPECT_EQ(object->evaluatedText()->stdWString(), L"Line one line two three x");
    EXPECT_EQ(object->fieldCodeText()->stdWString(), L"<<Line one\r\nline two\nthree <<\\TqText \"x\">>>>");
    Ref<TqOCField> nothing = unopenableFieldObject();
    EXPECT_EQ(nothing->evaluatedText()->stdWString(), L"");
    EXPECT_EQ(nothing->fieldCodeText()->stdWString(), L"");
    nothing->updateField();  // does nothing
  });
}

TEST_F(FieldObject, UpdateFieldEvaluatesWithTheWorkingDrawing) {
  // std::tm counts years from 1900 and months from 0, so 126, 2 and 14 mean 3/14/2026.
  std::tm noon{};
  noon.tm_year = 126;
  noon.tm_mon = 2;
  noon.tm_mday = 14;
  noon.tm_hour = 12;
  TqHostTesting::setClock(noon);
  TqDbObjectId id = databaseField(L"On <<\\TqDate>> in <<\\TqFileName>>");
  std::tm later = noon;
  later.tm_mday = 15;
  // The clock moves on after the field was made but before it is read: the first text must still
  // be that of the 14th, and updateField() then brings the 15th.
  TqHostTesting::setClock(later);
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(id);
    EXPECT_EQ(object->evaluatedText()->stdWString(), L"On 3/14/2026 in Drawing1.dwg") << "held, not evaluated";
    object->updateField();
    EXPECT_EQ(object->evaluatedText()->stdWString(), L"On 3/15/2026 in Drawing1.dwg");
  });
}

struct TokensCase {
  const wchar_t* code;
  Words tokens;
};

// No empty text piece is made around a sub-field: two adjacent ones give two tokens, one alone
// gives one, and an empty code gives none. Opening marks without closing ones are plain text, as
// in "a << b".
TEST_F(FieldObject, TokensAreTheTextRunsAndSubFieldsInOrder) {
  const TokensCase cases[] = {
      {L"", {}},
      {L"plain text", {L"plain text"}},
      {L"Drawn by <<\\TqText \"Ada\">> today", {L"Drawn by ", L"[\\TqText \"Ada\"]", L" today"}},
      {L"<<\\TqText \"only\">>", {L"[\\TqText \"only\"]"}},
      {L"<<\\TqText \"a\">><<\\TqText \"b\">>", {L"[\\TqText \"a\"]", L"[\\TqText \"b\"]"}},
      {L"a << b", {L"a << b"}},
  };
  for (const TokensCase& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.code));
    TqEventCycle::run([&] {
      Ref<TqOCField> object = fieldObject(databaseField(c.code));
      NSMutableArray* tokens = object->fieldTokens();
      EXPECT_EQ(describe(tokens), c.tokens) << show(describe(tokens));
      for (NSObject* token : *tokens) {
        EXPECT_TRUE(token->isKindOfClass<NSString>() || token->isKindOfClass<TqOCField>());
        if (auto* sub = dynamic_cast<TqOCField*>(token)) {
          EXPECT_FALSE(sub->isModified());
        }
      }
    });
  }
}

TEST_F(FieldObject, AFieldInMemoryGivesItsTokensInPlace) {
  TqDbField* field = memoryField(L"x <<\\TqText \"y\">>");
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(field);
    EXPECT_EQ(describe(object->fieldTokens()), (Words{L"x ", L"[\\TqText \"y\"]"}));
    EXPECT_TRUE(unopenableFieldObject()->fieldTokens()->count() == 0);
  });
  // The field object does not own a field in memory, so the test deletes it. That has to wait
  // until the cycle has ended, because the token objects made in it refer to the field's
  // sub-field.
  delete field;
}

TEST_F(FieldObject, EachCallOfFieldTokensMakesItsOwnSubFieldObjects) {
  TqDbObjectId id = databaseField(L"A<<\\TqText \"x\">>B");
  Ref<TqOCField> first;
  Ref<TqOCField> second;
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(id);
    // reset adds a reference of its own, which keeps the sub-field object beyond the cycle that
    // made it.
    first.reset(dynamic_cast<TqOCField*>(object->fieldTokens()->objectAtIndex(1)));
    second.reset(dynamic_cast<TqOCField*>(object->fieldTokens()->objectAtIndex(1)));
  });
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(first->getPointer(), second->getPointer());
  EXPECT_EQ(hostFieldOf(first.get()), hostFieldOf(second.get())) << "the same sub-field behind both";
  // Dropping the first object deletes its wrapper but neither the shared sub-field nor the second
  // wrapper, which must still evaluate to "x".
  first = nullptr;
  TqEventCycle::run([&] { EXPECT_EQ(second->evaluatedText()->stdWString(), L"x"); });
  second = nullptr;
  EXPECT_EQ(codeOf(id), L"A<<\\TqText \"x\">>B");
}

TEST_F(FieldObject, ConvertingTokensAppendsItemsAfterThoseAlreadyInTheList) {
  TqEventCycle::run([&] {
    Ref<TqOCField> sub = fieldObject(databaseField(L"\\TqText \"s\""));
    NSArray* tokens = NSArray::arrayWithObjects(
        {wcharToNSString(L"one"), sub.get(), NSString::string(), alloc<NSObject>()->autorelease()});
    TqFieldItemArray items;
    // An item put in beforehand shows that the conversion appends: this one plus "one", the field
    // and the empty string makes 4, as the plain NSObject is skipped.
    items.addItem(L"kept");
    TqOCField::convertFieldTokens_toFieldItems(tokens, &items);
    ASSERT_EQ(items.length(), 4);
    EXPECT_STREQ(items[0]->text(), L"kept");
    EXPECT_STREQ(items[1]->text(), L"one");
    // The item refers to the wrapper that sub owns, not to a copy, so sub has to outlive the use
    // of the items.
    EXPECT_EQ(items[2]->field(), sub->getPointer()) << "the token's own wrapper";
    EXPECT_EQ(items[3]->type, TqFieldItem::kText);
    EXPECT_STREQ(items[3]->text(), L"") << "an empty string is an empty text item";
    TqOCField::convertFieldTokens_toFieldItems(nullptr, &items);
    TqOCField::convertFieldTokens_toFieldItems(tokens, nullptr);
    EXPECT_EQ(items.length(), 4);
  });
}

TEST_F(FieldObject, SettingTokensWritesTheFieldIgnoringForeignObjectsAndMarksItModified) {
  TqDbObjectId id = databaseField(L"old <<\\TqText \"gone\">>");
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(id);
    Ref<TqOCField> kept = fieldObject(databaseField(L"\\TqText \"kept\""));
    NSArray* tokens = NSArray::arrayWithObjects(
        {wcharToNSString(L"new "), alloc<NSObject>()->autorelease(), kept.get(), wcharToNSString(L"!")});
    // The write is immediate and replaces the whole content, old sub-field included. Three of the
    // four tokens are written: "new ", the field and "!".
    object->setFieldTokens(tokens);
    EXPECT_TRUE(object->isModified());
    EXPECT_EQ(codeOf(id), L"new <<\\TqText \"kept\">>!");
    EXPECT_EQ(object->evaluatedText()->stdWString(), L"new kept!");
  });
}

TEST_F(FieldObject, SettingTokensOnAFieldThatCannotBeOpenedOnlyMarksItModified) {
  TqEventCycle::run([&] {
    Ref<TqOCField> object = unopenableFieldObject();
    object->setFieldTokens(NSArray::arrayWithObject(wcharToNSString(L"lost")));
    // The flag says that tokens were set, not that they reached a field, so a caller cannot take
    // it as proof of a write.
    EXPECT_TRUE(object->isModified());
    EXPECT_EQ(object->evaluatedText()->stdWString(), L"");
  });
}

TEST_F(FieldObject, SettingNilTokensLeavesTheFieldAndTheFlagAlone) {
  TqDbObjectId id = databaseField(L"keep me");
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(id);
    // Null means that no list was given and is ignored, flag included. The empty array below is a
    // real list with nothing in it and so clears the field.
    object->setFieldTokens(nullptr);
    EXPECT_FALSE(object->isModified());
    EXPECT_EQ(codeOf(id), L"keep me");
    object->setFieldTokens(NSArray::array());
    EXPECT_TRUE(object->isModified());
    EXPECT_EQ(codeOf(id), L"") << "an empty list is a field whose text was deleted";
  });
}

TEST_F(FieldObject, InsertingNothingLeavesTheFieldAsItWas) {
  TqDbObjectId id = databaseField(L"Hello <<\\TqText \"x\">>");
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(id);
    // The counter is read after the field object exists, so opens made while setting it up do not
    // matter.
    const int opens = TqHostTesting::counters().opensMade;
    // The range covers three characters that would be replaced, but with nothing to insert they
    // are not deleted either.
    object->insertField_atCharacterIndex(nullptr, NSMakeRange(0, 3));
    object->insertField_atCharacterIndex(NSArray::array(), NSMakeRange(0, 3));
    EXPECT_EQ(TqHostTesting::counters().opensMade, opens) << "neither read nor written";
    EXPECT_EQ(codeOf(id), L"Hello <<\\TqText \"x\">>");
    EXPECT_FALSE(object->isModified());
  });
}

struct InsertCase {
  const char* what;
  NSRange range;
  Words inserted;
  const wchar_t* code;  // the field's code afterwards
};

// Worked example for "from text to text": {3, 5} covers positions 3 to 7, that is "lo", the
// sub-field and "Wo", which leaves "Hel" and "rld" around the "-". The whole content has 11
// positions, hence {11, 0} for the end.
TEST_F(FieldObject, InsertingReplacesTheRangeOfPositionsWithASubFieldCountingOne) {
  // "Hello" (0-4), the sub-field (5), "World" (6-10).
  const InsertCase cases[] = {
      {"at 5, before the sub-field",
       {5, 0},
       {L"[\\TqText \"new\"]"},
       L"Hello<<\\TqText \"new\">><<\\TqText \"x\">>World"},
      {"at 0", {0, 0}, {L"> "}, L"> Hello<<\\TqText \"x\">>World"},
      {"at the end", {11, 0}, {L"!"}, L"Hello<<\\TqText \"x\">>World!"},
      {"inside a text", {2, 0}, {L"[\\TqText \"n\"]"}, L"He<<\\TqText \"n\">>llo<<\\TqText \"x\">>World"},
      {"over the sub-field", {5, 1}, {L" and "}, L"Hello and World"},
      {"from text to text", {3, 5}, {L"-"}, L"Hel-rld"},
      {"text and a field",
       {5, 0},
       {L", ", L"[\\TqText \"y\"]", L" "},
       L"Hello, <<\\TqText \"y\">> <<\\TqText \"x\">>World"},
      {"a location beyond 32 bits is cut to its low bits",
       {0x100000005ULL, 0},
       {L"|"},
       L"Hello|<<\\TqText \"x\">>World"},
  };
  // Each row starts from a new field, as the insertion rewrites it. In the last row 0x100000005
  // keeps 5 in its low 32 bits, so the text goes in where the first row puts its sub-field.
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    TqDbObjectId id = databaseField(L"Hello<<\\TqText \"x\">>World");
    // Takes the host fields that tokensOf makes for the words in square brackets, so that their
    // ownership can be checked after the insertion.
    std::vector<TqDbField*> made;
    TqEventCycle::run([&] {
      Ref<TqOCField> object = fieldObject(id);
      NSArray* tokens = tokensOf(c.inserted, &made);
      object->insertField_atCharacterIndex(tokens, c.range);
      // Unlike setFieldTokens(), an insertion writes the field without setting the flag.
      EXPECT_FALSE(object->isModified());
      EXPECT_EQ(codeOf(id), c.code);
    });
    for (TqDbField* field : made) EXPECT_TRUE(field->isOwned()) << "the field took the new sub-field over";
  }
}

TEST_F(FieldObject, ACopyIsADistinctObjectWithItsOwnWrapperAndHostField) {
  TqDbObjectId id = databaseField(L"Copy <<\\TqText \"me\">>");
  TqDbField* copied = nullptr;
  TqEventCycle::run([&] {
    Ref<TqOCField> object = fieldObject(id);
    // Setting the flag on the source shows that the copy starts unmodified instead of inheriting
    // it.
    object->setIsModified(true);
    Ref<NSObject> copyObject = adopt(object->copy());
    auto* copy = dynamic_cast<TqOCField*>(copyObject.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, object.get());
    EXPECT_NE(copy->getPointer(), object->getPointer());
    EXPECT_FALSE(copy->isModified());
    // The host pointer is kept outside the cycle because the copy object and its wrapper are gone
    // by the time it is checked and deleted.
    copied = hostFieldOf(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, peek(id));
    EXPECT_TRUE(copy->getPointer()->objectId().isNull()) << "the copy lives in memory";
    EXPECT_FALSE(copied->isOwned());
    EXPECT_EQ(TqHostTesting::fieldCode(copied), L"Copy <<\\TqText \"me\">>");
    EXPECT_EQ(copy->evaluatedText()->stdWString(), L"Copy me");
    EXPECT_EQ(TqHostTesting::openCount(peek(id)), 0) << "the source was closed again";
  });
  ASSERT_TRUE(TqHostTesting::isLiveField(copied)) << "releasing the copy leaves its host field";
  delete copied;  // it belongs to nobody: whoever keeps it deletes it
}

TEST_F(FieldObject, AFieldThatCannotBeOpenedHasNoCopy) {
  TqEventCycle::run([&] {
    Ref<TqOCField> object = unopenableFieldObject();
    // A failed copy is null, not an object around nothing, so a caller has to check the result.
    EXPECT_EQ(object->copy(), nullptr);
  });
}

}  // namespace
}  // namespace ui_test
