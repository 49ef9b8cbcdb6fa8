// Markers, references and their conversion.
#include <gtest/gtest.h>

#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/database/FieldMarkers.h>
#include <tqhost/testing/HostTesting.h>

namespace {

// Checks the text form of references: a start marker, a tag character, the kind, one blank, a
// number in plain digits and the end marker. Recognition must give back type and number for
// exactly that form, and conversion must renumber child references within a longer code. The
// recognition cases spell the texts out from kTag, the conversion cases take them from ref(), and
// one check ties the two spellings together.
std::wstring ref(int type, unsigned number) { return TqHostTesting::referenceText(type, number); }

// A string and not a character, so that it can be joined to the literals around it with +.
const std::wstring kTag(1, kTqDbReferenceTag);

TEST(FieldMarkers, AreTheDocumentedPair) {
  const wchar_t* start = nullptr;
  const wchar_t* end = nullptr;
  tqdbGetFieldMarkers(start, end);
  EXPECT_STREQ(start, L"<<");
  EXPECT_STREQ(end, L">>");
}

TEST(FieldReferences, EachKindIsRecognisedWithItsTypeAndNumber) {
  struct Case {
    std::wstring text;
    int type;
    unsigned number;
  };
  // The last case is the largest number 32 bits can hold; one more is rejected further down.
  const Case cases[] = {
      {L"<<" + kTag + L"\\_FldIdx 0>>", 1, 0},
      {L"<<" + kTag + L"\\_FldId 4711>>", 2, 4711},
      {L"<<" + kTag + L"\\_FldPtr 3>>", 3, 3},
      {L"<<" + kTag + L"\\_ObjRef 9>>", 4, 9},
      {L"<<" + kTag + L"\\_FldIdx 4294967295>>", 1, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.text));
    int type = -1;
    unsigned number = 0;
    EXPECT_TRUE(tqdbIsReferenceField(c.text.c_str(), type, &number));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(ref(c.type, c.number), c.text) << "the testing face writes what the database writes";
  }
}

// The range limit applies to the value, not to the count of digits, so a long row of zeros before
// a 7 is still 7.
TEST(FieldReferences, LeadingZerosAreDigitsLikeAnyOther) {
  for (const std::wstring& text :
       {L"<<" + kTag + L"\\_FldId 007>>", L"<<" + kTag + L"\\_FldId 00000000000000000007>>"}) {
    int type = 0;
    unsigned number = 0;
    EXPECT_TRUE(tqdbIsReferenceField(text.c_str(), type, &number)) << TqUt::toUtf8(text);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(number, 7u);
  }
}

TEST(FieldReferences, AnythingElseIsNoReference) {
  const std::wstring cases[] = {
      L"",
      L"<<\\_FldIdx 0>>",                // no tag: plain text cannot pass for a reference
      L"<<" + kTag + L"\\_FldIdx>>",     // no number
      L"<<" + kTag + L"\\_FldIdx 0",     // no end marker
      L"<<" + kTag + L"\\_FldIdx 0>> ",  // more after it
      L" <<" + kTag + L"\\_FldIdx 0>>",  // more before it
      L"<<" + kTag + L"\\_FldIdx  0>>",  // two blanks
      L"<<" + kTag + L"\\_FldIdx 0 >>",  // a blank between the number and the end marker
      L"<<" + kTag + L"\\_FldIdx 12\t>>",
      L"<<" + kTag + L"\\_FldPtr 3\x00A0>>",  // no-break space
      L"<<" + kTag + L"\\_FldIdx\t0>>",       // a tab for the blank
      L"<<" + kTag + L"\\_FldIdx +1>>",
      L"<<" + kTag + L"\\_FldIdx \x0661>>",  // an Arabic-Indic digit
      L"<<" + kTag + L" \\_FldIdx 0>>",      // a blank after the tag
      L"<<" + kTag + L"\\_fldidx 0>>",       // the kind in another case
      L"<<" + kTag + kTag + L"\\_FldIdx 0>>",
      L"<<" + kTag + L"\\_FldIdx -1>>",
      L"<<" + kTag + L"\\_FldIdx 4294967296>>",  // beyond 32 bits
      L"<<" + kTag + L"\\_Other 1>>",
      L"<<" + kTag + L"\\_FldIdx0>>",
      L"<<" + kTag + L">>",
      L"<<a>>",
  };
  for (const std::wstring& text : cases) {
    SCOPED_TRACE(TqUt::toUtf8(text));
    // Both start values are ones the call would not produce here. A text that is no reference must
    // set the type to 0 and leave the number untouched at 77.
    int type = -1;
    unsigned number = 77;
    EXPECT_FALSE(tqdbIsReferenceField(text.c_str(), type, &number));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(number, 77u);
  }
  int type = -1;
  // A null text is no reference either, and the number argument may be left out.
  EXPECT_FALSE(tqdbIsReferenceField(nullptr, type));
  EXPECT_EQ(type, 0);
}

// Types 1, 2 and 3 count as children and become indexes 0, 1, 2 from left to right, whatever
// number they had: 40, 7 and 9 turn into 0, 1 and 2. Object references and broken ones keep their
// text and use up no index. With three opening brackets the first is plain text and the marker
// starts at the second.
TEST(FieldReferences, ConversionNumbersChildReferencesInCodeOrder) {
  struct Case {
    std::wstring code;
    std::wstring converted;
    int count;
  };
  const Case cases[] = {
      {L"", L"", 0},
      {L"plain <<text>>", L"plain <<text>>", 0},
      {ref(2, 40) + L"a" + ref(3, 7) + L"b" + ref(1, 9), ref(1, 0) + L"a" + ref(1, 1) + L"b" + ref(1, 2), 3},
      {ref(4, 5) + ref(2, 1), ref(4, 5) + ref(1, 0), 1},  // an object reference is no child
      {L"<<" + kTag + L"broken>>" + ref(2, 3), L"<<" + kTag + L"broken>>" + ref(1, 0), 1},
      {L"<<<" + kTag + L"\\_FldId 1>>>", L"<" + ref(1, 0) + L">", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.code));
    TqString code(c.code);
    EXPECT_EQ(tqdbConvertFieldReferences(code, 1), c.count);
    EXPECT_EQ(code.str(), c.converted);
  }
}

// The result -1 sets a refused mode apart from 0, which means that the code was searched and held
// no child.
TEST(FieldReferences, ConversionInAnotherModeChangesNothing) {
  TqString code(ref(2, 1));
  EXPECT_EQ(tqdbConvertFieldReferences(code, 0), -1);
  EXPECT_EQ(code.str(), ref(2, 1));
}

}  // namespace
