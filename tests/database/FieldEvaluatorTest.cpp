// What fields show: the evaluator codes, date pictures, sub-fields in codes, and
// when the shown text changes.
#include "DatabaseTestSupport.h"

#include <string>

#include <tqhost/database/FieldEvaluation.h>

namespace {

// Fixes what the shown texts depend on: the clock, the file name and one property of the working
// drawing. The tests count on Thursday, March 5, 2026, 14:07:09, and on `Ada` as the author.
class FieldEvaluation : public DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    TqHostTesting::setClock(fixedTime());
    db()->setFileName(L"/work/plans/Site Plan.dwg");
    db()->setSummaryProperty(L"Author", L"Ada");
  }

  // A field is evaluated when it is made, so the clock and the drawing must be set before this
  // call. The text is copied into a string because the pointer from getFieldCode must not be used
  // once the field is gone.
  static std::wstring shown(const wchar_t* code) {
    TqDbField* field = memoryField(code);
    std::wstring text = field->getFieldCode(TqDbField::kEvaluatedText);
    delete field;
    return text;
  }
};

// Shared by three tables. In the table of date pictures `code` holds just the picture, and the
// test builds the field code around it.
struct EvaluationCase {
  const wchar_t* code;
  const wchar_t* shown;
};

TEST_F(FieldEvaluation, EvaluatorCodes) {
  // Field names, switches and their fixed words are matched without regard to case, and blanks
  // ahead of the name are skipped. Inside quotes a doubled quote stands for one, so `"say ""hi"""`
  // shows `say "hi"`. A property the drawing lacks shows as empty text, whereas a code that is
  // wrong in form shows `####`.
  const EvaluationCase cases[] = {
      {L"\\TqDate", L"3/5/2026"},
      {L"\\TqDate \\f \"dd/MM/yy\"", L"05/03/26"},
      {L"  \\tqdate \\F \"yyyy\"", L"2026"},
      {L"\\TqDate \\f \"\"", L"####"},
      {L"\\TqDate \\p \"x\"", L"####"},
      {L"\\TqDate \\f", L"####"},
      {L"\\TqFileName", L"Site Plan.dwg"},
      {L"\\TqFileName \\f \"path\"", L"/work/plans/Site Plan.dwg"},
      {L"\\TqFileName \\f \"NoExt\"", L"Site Plan"},
      {L"\\TqFileName \\f \"other\"", L"####"},
      {L"\\TqText \"hello world\"", L"hello world"},
      {L"\\TqText \"say \"\"hi\"\"\"", L"say \"hi\""},
      {L"\\TqText \"\"", L""},
      {L"\\TqText", L"####"},
      {L"\\TqText \"open", L"####"},
      {L"\\TqText \"a\" \"b\"", L"####"},
      {L"\\TqText bare", L"####"},
      {L"\\TqDocProp \\p \"Author\"", L"Ada"},
      {L"\\TqDocProp \\p \"AUTHOR\"", L"Ada"},
      {L"\\TqDocProp \\p \"Title\"", L""},
      {L"\\TqDocProp", L"####"},
      {L"\\TqNoSuchThing", L"####"},
      {L"\\", L"####"},
      {L"plain text", L"plain text"},
      {L"", L""},
  };
  for (const EvaluationCase& c : cases) EXPECT_EQ(shown(c.code), c.shown) << TqUt::toUtf8(c.code);
}

// Each code that shows "####" says why, and a code that evaluates has no reason.
TEST_F(FieldEvaluation, ACodeThatCannotBeEvaluatedSaysWhy) {
  struct Case {
    const wchar_t* code;
    const wchar_t* reason;  // a part of the reason; "" when the code evaluates
  };
  // A fault inside a sub-field is reported through the outer code with `a sub-field:` in front of
  // the inner reason. An unpaired `<<` is plain text and so gives no reason.
  const Case cases[] = {
      {L"\\TqNoSuchThing", L"the field \\TqNoSuchThing is unknown to the drawing"},
      {L"\\", L"a backslash that names no field"},
      {L"\\TqText \"open", L"the quote before \"open\" is never closed"},
      {L"\\TqDate \\f \"M/d", L"the quote before \"M/d\" is never closed"},
      {L"\\TqText bare", L"\"bare\" is not in quotes"},
      {L"\\TqText", L"\\TqText needs one quoted text"},
      {L"\\TqText \"a\" \"b\"", L"\\TqText takes exactly one quoted text"},
      {L"\\TqDate \\f", L"the switch \\f has no value"},
      {L"\\TqDate \\File", L"\\File is not a switch"},
      {L"\\TqDate \\p \"x\"", L"\\TqDate takes nothing but \\f"},
      {L"\\TqDate \\f \"\"", L"the date picture \"\" is refused"},
      {L"\\TqFileName \\f \"other\"", L"\"other\" is none of \"path\" and \"noext\""},
      {L"\\TqDocProp", L"\\TqDocProp needs \\p"},
      {L"\\TqObjProp \\p \"Length\"", L"an object field without its object"},
      {L"Sheet <<\\TqNoSuchThing>>", L"a sub-field: the field \\TqNoSuchThing is unknown"},
      {L"\\TqText <<\\TqText \"open>>", L"a sub-field: the quote before \"open\" is never closed"},
      {L"\\TqDate \\f \"yyyy\"", L""},
      {L"\\TqText <<\\TqText \"A\">>", L""},
      {L"plain <<text", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.code));
    // With no drawing given, the working one is used, so the reason is worked out against the same
    // drawing as the shown text below.
    const std::wstring reason = tqdbUnevaluableReason(c.code, nullptr);
    // The reason and the shown text are checked as a pair: an empty reason must go with a text
    // free of `####`, and a reason with a text that contains it. A change to one side alone fails
    // here.
    if (*c.reason == 0) {
      EXPECT_EQ(reason, L"");
      EXPECT_EQ(shown(c.code).find(L"####"), std::wstring::npos);
    } else {
      EXPECT_NE(reason.find(c.reason), std::wstring::npos) << TqUt::toUtf8(reason);
      EXPECT_NE(shown(c.code).find(L"####"), std::wstring::npos);
    }
  }
  EXPECT_EQ(tqdbUnevaluableReason(nullptr, nullptr), L"");
}

// Without a drawing the reason says what is missing.
TEST_F(FieldEvaluation, WithoutADrawingTheReasonNamesIt) {
  while (tqDocManagerPtr()->curDocument()) tqDocManagerPtr()->closeDocument(tqDocManagerPtr()->curDocument());
  // The last document is closed by now, so the null drawing has no working drawing to fall back
  // on.
  EXPECT_NE(tqdbUnevaluableReason(L"\\TqFileName", nullptr).find(L"no drawing"), std::wstring::npos);
  EXPECT_NE(tqdbUnevaluableReason(L"\\TqDocProp \\p \"Author\"", nullptr).find(L"no drawing"), std::wstring::npos);
}

TEST_F(FieldEvaluation, DatePictures) {
  // A run of one letter is read in the longest pieces the picture knows, from the left. `ddddd` is
  // `dddd` and `d`, which gives `Thursday5`; `yyy` is `yy` and a `y` that means nothing alone and
  // stays as it is. Text in single quotes is copied, with a doubled quote for one, and a quote
  // left open spoils the whole picture.
  const EvaluationCase cases[] = {
      {L"d", L"5"},
      {L"dd", L"05"},
      {L"ddd", L"Thu"},
      {L"dddd", L"Thursday"},
      {L"M", L"3"},
      {L"MM", L"03"},
      {L"MMM", L"Mar"},
      {L"MMMM", L"March"},
      {L"yy", L"26"},
      {L"yyyy", L"2026"},
      {L"h", L"2"},
      {L"hh", L"02"},
      {L"H", L"14"},
      {L"HH", L"14"},
      {L"m", L"7"},
      {L"mm", L"07"},
      {L"s", L"9"},
      {L"ss", L"09"},
      {L"tt", L"PM"},
      {L"t", L"P"},
      {L"dddd, MMMM d, yyyy", L"Thursday, March 5, 2026"},
      {L"HH:mm:ss", L"14:07:09"},
      {L"'Day' d", L"Day 5"},
      {L"'It''s' d", L"It's 5"},
      {L"''", L"'"},
      {L"y", L"y"},
      {L"yyy", L"26y"},
      {L"ddddd", L"Thursday5"},
      {L"x-z", L"x-z"},
      {L"'open", L"####"},
  };
  for (const EvaluationCase& c : cases) {
    // The pictures in the table contain no double quotes, so they can be put between quotes as
    // they are.
    std::wstring code = L"\\TqDate \\f \"" + std::wstring(c.code) + L"\"";
    EXPECT_EQ(shown(code.c_str()), c.shown) << TqUt::toUtf8(c.code);
  }
}

TEST_F(FieldEvaluation, MidnightAndMorningOnTheTwelveHourClock) {
  std::tm t = fixedTime();
  // On the twelve-hour clock both hour 0 and hour 12 read 12, and only the AM or PM part tells
  // them apart. The clock is set anew before each field is made, because the text is fixed at that
  // moment.
  t.tm_hour = 0;
  TqHostTesting::setClock(t);
  EXPECT_EQ(shown(L"\\TqDate \\f \"h tt\""), L"12 AM");
  t.tm_hour = 12;
  TqHostTesting::setClock(t);
  EXPECT_EQ(shown(L"\\TqDate \\f \"h t\""), L"12 P");
}

TEST_F(FieldEvaluation, SubFieldsShowTheirTextInsideTheCode) {
  // What a sub-field shows enters the outer code as finished text: its quotes close nothing, its
  // backslash names no field, and it can stand where a quoted value is expected. In the last case
  // the first character that is not blank is the `3` of the date, so the `\TqText` after it is
  // plain text too.
  const EvaluationCase cases[] = {
      {L"Printed <<\\TqDate>> by <<\\TqDocProp \\p \"Author\">>", L"Printed 3/5/2026 by Ada"},
      {L"\\TqText \"Today: <<\\TqDate>>\"", L"Today: 3/5/2026"},
      {L"\\TqText <<\\TqText \"from a sub-field\">>", L"from a sub-field"},
      {L"\\TqText \"<<\\TqText \"\"\"q\"\"\">>\"", L"\"q\""},  // a sub-field's quotes are text
      {L"<<\\TqText \"\\TqDate\">>", L"\\TqDate"},             // a sub-field's backslash names nothing
      {L"\\TqDate \\f <<\\TqText \"yyyy\">>", L"2026"},
      {L"<<a <<\\TqFileName \\f \"noext\">> b>>", L"a Site Plan b"},
      {L"<<\\TqBogus>> stays", L"#### stays"},
      // Whether a code names an evaluator is decided by its first character
      // that is not a blank of its own (an empty sub-field gives none).
      {L"<<\\TqText \"\">> \\TqText \"a\"", L"a"},                // an empty sub-field, then the name
      {L"<<\\TqText \" \">>\\TqText \"a\"", L" \\TqText \"a\""},  // a sub-field's blank is not the code's
      {L" \t\r\n \\TqText \"a\"", L"a"},
      {L"x \\TqText \"a\"", L"x \\TqText \"a\""},
      {L"\t<<\\TqDate>> \\TqText \"a\"", L"\t3/5/2026 \\TqText \"a\""},
  };
  for (const EvaluationCase& c : cases) EXPECT_EQ(shown(c.code), c.shown) << TqUt::toUtf8(c.code);
}

TEST_F(FieldEvaluation, TheShownTextChangesOnlyWhenTheFieldIsEvaluated) {
  TqDbField* field = memoryField(L"<<\\TqDocProp \\p \"Author\">> on <<\\TqDate \\f \"d\">>");
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"Ada on 5");
  db()->setSummaryProperty(L"Author", L"Grace");
  std::tm later = fixedTime();
  later.tm_mday = 6;
  TqHostTesting::setClock(later);
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"Ada on 5");
  int found = 0;
  int evaluated = 0;
  // Only this call brings in the new author and the new day. Both counts include the field itself,
  // so two sub-fields give 3.
  EXPECT_EQ(field->evaluate(32, nullptr, &found, &evaluated), TqDb::kOk);
  EXPECT_EQ(found, 3) << "the field and its two sub-fields";
  EXPECT_EQ(evaluated, 3);
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"Grace on 6");
  delete field;
}

// A code that many sub-fields repeat is read once in an evaluation: each of them
// shows what it shows alone, and the next evaluation, or one in another
// drawing, reads it again.
TEST_F(FieldEvaluation, ACodeRepeatedOverSubFieldsShowsTheSameInEachAndIsReadAgainNextTime) {
  const wchar_t* code =
      L"<<\\TqDate \\f \"d\">> <<\\TqDocProp \\p \"Author\">> <<\\TqFileName>> <<\\TqBogus>> "
      L"<<\\TqDate \\f \"d\">> <<\\TqDocProp \\p \"Author\">> <<\\TqFileName>> <<\\TqBogus>>";
  TqDbField* field = memoryField(code);
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"5 Ada Site Plan.dwg #### 5 Ada Site Plan.dwg ####");
  db()->setSummaryProperty(L"Author", L"Grace");
  std::tm later = fixedTime();
  later.tm_mday = 6;
  TqHostTesting::setClock(later);
  EXPECT_EQ(field->evaluate(32, nullptr), TqDb::kOk);
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText),
               L"6 Grace Site Plan.dwg #### 6 Grace Site Plan.dwg ####");
  TqDbDatabase other(L"/elsewhere/Other.dwg");
  // The other drawing has no author, so that sub-field shows nothing and the two blanks around it
  // meet, as in `6  Other.dwg`. The file name changes as well, so nothing read for the working
  // drawing may be used again.
  EXPECT_EQ(field->evaluate(32, &other), TqDb::kOk);
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"6  Other.dwg #### 6  Other.dwg ####");
  EXPECT_EQ(tqdbUnevaluableReason(L"\\TqBogus", nullptr), L"the field \\TqBogus is unknown to the drawing")
      << "the reason of a code read before";
  delete field;
}

TEST_F(FieldEvaluation, TheDrawingIsTheGivenOneTheFieldsOwnOrTheWorkingOne) {
  TqDbDatabase other(L"/elsewhere/Other.dwg");
  TqDbField* field = memoryField(L"\\TqFileName");
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"Site Plan.dwg") << "the working drawing";
  field->evaluate(32, &other);
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"Other.dwg");
  TqDbObjectId id;
  // From here the drawing owns the field and has it open, so the test ends with close and not with
  // delete. The next evaluation names no drawing and must prefer this one to the working drawing,
  // which would show `Site Plan.dwg`.
  other.addObject(field, id);
  field->evaluate(32, nullptr);
  EXPECT_STREQ(field->getFieldCode(TqDbField::kEvaluatedText), L"Other.dwg") << "its own drawing";
  field->close();
}

TEST_F(FieldEvaluation, WithoutADrawingFileNamesAndPropertiesCannotBeShown) {
  while (tqDocManagerPtr()->curDocument()) tqDocManagerPtr()->closeDocument(tqDocManagerPtr()->curDocument());
  // Without a drawing the property cannot be looked up at all and gives `####`, unlike a property
  // that an existing drawing lacks, which is empty. The date needs only the clock and still shows.
  EXPECT_EQ(shown(L"\\TqFileName"), L"####");
  EXPECT_EQ(shown(L"\\TqDocProp \\p \"Author\""), L"####");
  EXPECT_EQ(shown(L"\\TqDate \\f \"yyyy\""), L"2026");
}

}  // namespace
