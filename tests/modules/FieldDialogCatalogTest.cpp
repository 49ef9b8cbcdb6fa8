// What the field dialog module's dialogs show and change: the catalog as the
// insert dialog lists it, the format choices of a field, and its format switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/DbField.h>
#include <tqhost/testing/HostTesting.h>
#include "CatalogFields.h"

namespace {

using namespace TqFieldDialogs;

// The bundled catalog, loaded as a host program loads it, and a fixed today.
class FieldDialogCatalog : public ::testing::Test {
protected:
  void SetUp() override {
    TqHostTesting::reset();
    std::tm today{};
    today.tm_year = 126;
    today.tm_mon = 2;
    today.tm_mday = 14;
    today.tm_wday = 6;
    today.tm_hour = 9;
    today.tm_min = 30;
    TqHostTesting::setClock(today);
    ASSERT_TRUE(TqFdUiInititialize(TqUt::fromUtf8(TQ_SOURCE_ROOT "/data").c_str(), L"Software\\Veldmark"));
  }
  void TearDown() override {
    EXPECT_TRUE(TqHostTesting::messages().empty());
    TqHostTesting::reset();
    EXPECT_EQ(TqHostTesting::counters().liveFields, 0) << "a field in memory leaked";
  }
};

TEST_F(FieldDialogCatalog, TheBrowserListsTheCategoriesWithTheirVisibleFields) {
  std::vector<CatalogGroup> groups = browsableCatalog();
  std::vector<std::wstring> names;
  for (const CatalogGroup& group : groups) names.push_back(group.displayName);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Date & Time", L"Document Information", L"Objects", L"Sheet and Layout",
                                              L"Other", L"Linked Data"}));
  ASSERT_FALSE(groups[0].entries.empty());
  const CatalogEntry& date = groups[0].entries[0];
  EXPECT_EQ(date.displayName, L"Date");
  EXPECT_EQ(date.code, L"\\TqDate \\f \"M/d/yyyy\"");
  EXPECT_NE(date.helpText.find(L"Date pictures"), std::wstring::npos) << "its format type's help text";
  // A field the catalog hides (visible 0) is not offered; fields in two categories show in both.
  for (const CatalogEntry& entry : groups[2].entries) EXPECT_NE(entry.displayName, L"Block Placeholder");
  int plotDates = 0;
  for (const CatalogGroup& group : groups) {
    for (const CatalogEntry& entry : group.entries) plotDates += entry.displayName == L"Plot Date";
  }
  EXPECT_EQ(plotDates, 2);
}

TEST_F(FieldDialogCatalog, AChosenCatalogFieldBecomesANewFieldInMemoryThatShowsItsValue) {
  const std::vector<CatalogGroup> groups = browsableCatalog();
  const CatalogEntry& text = groups[4].entries[0];
  ASSERT_EQ(text.displayName, L"Text");
  std::unique_ptr<TqDbField> field(newFieldOfCatalogField(text.field));
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->isOwned()) << "the caller's";
  EXPECT_EQ(std::wstring(field->getFieldCode(0)), L"\\TqText \"Text\"");
  EXPECT_EQ(newFieldOfCatalogField(nullptr), nullptr);
  EXPECT_EQ(shownText(L"\\TqDate \\f \"MM/dd/yyyy\""), L"03/14/2026");
  EXPECT_EQ(shownText(L"on <<\\TqText \"A\">>"), L"on A");
}

TEST_F(FieldDialogCatalog, FormatChoicesComeFromTheFormatTypeOfTheCodesEvaluator) {
  FormatChoices date = formatChoicesFor(L"\\TqDate \\f \"M/d/yyyy\"");
  EXPECT_EQ(date.formatType, L"Date");
  ASSERT_GE(date.choices.size(), 2u);
  EXPECT_EQ(date.choices[0].shown, L"3/14/2026");  // dates show today in their picture
  EXPECT_EQ(date.choices[0].formatString, L"M/d/yyyy");
  EXPECT_EQ(date.choices[1].shown, L"03/14/2026");

  FormatChoices file = formatChoicesFor(L"  \\TqFileName");
  EXPECT_EQ(file.formatType, L"Filename");
  ASSERT_EQ(file.choices.size(), 3u);
  EXPECT_EQ(file.choices[1].shown, L"File name without extension");
  EXPECT_EQ(file.choices[1].formatString, L"noext");

  // The catalog field the code was made from decides, else the first with a format type.
  EXPECT_EQ(formatChoicesFor(L"\\TqObjProp \\p \"Area\" \\f \"%lu2\"").formatType, L"Area");
  EXPECT_EQ(formatChoicesFor(L"\\TqObjProp \\p \"Rotation\"").formatType, L"AUnits");
  EXPECT_EQ(formatChoicesFor(L"\\TqObjProp \\p \"Width\"").formatType, L"LUnits");

  for (const wchar_t* code : {L"\\TqUnknown", L"plain text", L"", L"<<\\TqDate>>", L"\\TqObjProp"}) {
    SCOPED_TRACE(TqUt::toUtf8(code));
    FormatChoices none = formatChoicesFor(code);
    EXPECT_EQ(none.formatType, L"");  // no catalog field, or none with a format type
    EXPECT_TRUE(none.choices.empty());
  }
}

TEST_F(FieldDialogCatalog, TypingFindsTheFieldsOfEveryCategoryByName) {
  const std::vector<CatalogGroup> groups = browsableCatalog();
  struct Case {
    const wchar_t* filter;
    std::vector<std::wstring> names;
  };
  const Case cases[] = {
      {L"date", {L"Date", L"Long Date", L"Create Date", L"Save Date", L"Plot Date"}},  // Plot Date once
      {L"FILENAME", {L"Filename", L"Filename Without Extension"}},
      {L"name", {L"Filename", L"Filename Without Extension", L"Layout Name", L"Page Setup Name"}},
      {L"no such field", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.filter));
    std::vector<std::wstring> names;
    for (const CatalogEntry& entry : matchingEntries(groups, c.filter)) names.push_back(entry.displayName);
    EXPECT_EQ(names, c.names);
  }
  std::size_t listed = 0;
  for (const CatalogGroup& group : groups) listed += group.entries.size();
  EXPECT_LT(matchingEntries(groups, L"").size(), listed) << "every field once, though some are in two categories";
}

TEST(FieldCodeFormats, TheEvaluatorIsTheCodesFirstName) {
  struct Case {
    const wchar_t* code;
    const wchar_t* evaluator;
  };
  const Case cases[] = {{L"\\TqDate \\f \"x\"", L"TqDate"},
                        {L"  \\TqText \"A\"", L"TqText"},
                        {L"text \\TqDate", L""},
                        {L"<<\\TqDate>>", L""},
                        {L"\\", L""},
                        {L"", L""}};
  for (const Case& c : cases) EXPECT_EQ(evaluatorOf(c.code), c.evaluator) << TqUt::toUtf8(c.code);
}

TEST(FieldCodeFormats, TheFormatSwitchIsReadAndSetOnlyInTheCodesOwnText) {
  struct Case {
    const wchar_t* code;
    const wchar_t* format;  // what formatOf reads; null: none
    const wchar_t* set;     // the format set
    const wchar_t* result;
  };
  const Case cases[] = {
      {L"\\TqDate \\f \"M/d/yyyy\"", L"M/d/yyyy", L"yyyy-MM-dd", L"\\TqDate \\f \"yyyy-MM-dd\""},
      {L"\\TqDate \\F  \"M/d\" \\x \"y\"", L"M/d", L"d", L"\\TqDate \\f \"d\" \\x \"y\""},
      {L"\\TqDate", nullptr, L"HH:mm", L"\\TqDate \\f \"HH:mm\""},
      {L"\\TqDate ", nullptr, L"HH:mm", L"\\TqDate \\f \"HH:mm\""},
      {L"\\TqFileName \\f \"noext\"", L"noext", L"", L"\\TqFileName"},  // an empty format removes the switch
      {L"\\TqFileName", nullptr, L"", L"\\TqFileName"},
      {L"\\TqDate \\f \"say \"\"hi\"\"\"", L"say \"hi\"", L"it's \"x\"", L"\\TqDate \\f \"it's \"\"x\"\"\""},
      // A sub-field's switch and a quoted text that holds one are not the code's own.
      {L"\\TqText <<\\TqDate \\f \"M\">>", nullptr, L"d", L"\\TqText <<\\TqDate \\f \"M\">> \\f \"d\""},
      {L"\\TqText \"a \\f b\"", nullptr, L"d", L"\\TqText \"a \\f b\" \\f \"d\""},
      {L"\\TqFileSize \\f", L"", L"%pr0", L"\\TqFileSize \\f \"%pr0\""},
      {L"\\TqDate \\f <<\\TqText \"M\">> x", L"<<\\TqText \"M\">>", L"d", L"\\TqDate \\f \"d\" x"},
      // A word that begins as the switch does is no switch, and stays when one is set.
      {L"\\TqDate \\File", nullptr, L"d", L"\\TqDate \\File \\f \"d\""},
      {L"\\TqDate \\f2 \\f \"M\"", L"M", L"d", L"\\TqDate \\f2 \\f \"d\""},
      // An unclosed quote: the value runs to the end.
      {L"\\TqDate \\f \"M/d", L"M/d", L"d", L"\\TqDate \\f \"d\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.code));
    std::optional<std::wstring> format = formatOf(c.code);
    EXPECT_EQ(format.has_value(), c.format != nullptr);
    if (format && c.format) {
      EXPECT_EQ(*format, c.format);
    }
    EXPECT_EQ(withFormat(c.code, c.set), c.result);
  }
}

}  // namespace
