// Tests of the format info services: what a format list reads from an entry
// (with the suffix rules), the text it shows (today's date for dates), and the
// separator of a one-element format string.
#include <tqfdui/formats/FormatInfo.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/HostTesting.h>
#include "FormatsTestSupport.h"

namespace {

constexpr const wchar_t* kSquareFeetSuffix = L"%ct4%qf1 SQ. FT.";

// A format entry with plain texts, as the catalog holds one once resolved.
TQFDUI_FORMAT entryOf(const wchar_t* displayName, const wchar_t* formatString, const wchar_t* version = L"") {
  TQFDUI_FORMAT entry;
  entry.displayName.SetText(displayName);
  entry.formatString.SetText(formatString);
  entry.version = version;
  return entry;
}

// Saturday 7 March 2026, 14:05:09, local time.
std::tm saturdayAfternoon() {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 7;
  time.tm_hour = 14;
  time.tm_min = 5;
  time.tm_sec = 9;
  return time;
}

// The catalog's entry of a format type by index; fails the test when absent.
TQFDUI_FORMAT* catalogEntry(const wchar_t* formatType, std::size_t index) {
  CTqFdUiFieldFormatType* type = TqFdUiGetFieldCatalog()->GetFormatType(formatType);
  if (!type || index >= type->formats.size()) {
    ADD_FAILURE() << "no entry " << index << " in " << printable(formatType);
    return nullptr;
  }
  return type->formats[index].get();
}

class FormatInfoTest : public FormatsTest {};

// ---------------------------------------------------------------------------
// GetFormatInfo

TEST(GetFormatInfo, ANullEntryLeavesTheOutputsAsTheyWere) {
  CStdStr displayName(L"shown"), formatString(L"%lu2"), version(L"7");
  GetFormatInfo(nullptr, L"LUnits", kSquareFeetSuffix, displayName, formatString, version);
  EXPECT_EQ(displayName, CStdStr(L"shown"));
  EXPECT_EQ(formatString, CStdStr(L"%lu2"));
  EXPECT_EQ(version, CStdStr(L"7"));
}

TEST(GetFormatInfo, TheOutputsAreReplacedByTheEntrysTexts) {
  TQFDUI_FORMAT entry = entryOf(L"Decimal", L"%lu2", L"3");
  CStdStr displayName(L"old"), formatString(L"old"), version(L"old");
  GetFormatInfo(&entry, L"LUnits", L"", displayName, formatString, version);
  EXPECT_EQ(displayName, CStdStr(L"Decimal"));
  EXPECT_EQ(formatString, CStdStr(L"%lu2"));
  EXPECT_EQ(version, CStdStr(L"3"));
  // Empty texts empty the outputs.
  TQFDUI_FORMAT blank = entryOf(L"", L"");
  GetFormatInfo(&blank, L"LUnits", L"", displayName, formatString, version);
  EXPECT_EQ(displayName, CStdStr());
  EXPECT_EQ(formatString, CStdStr());
  EXPECT_EQ(version, CStdStr());
}

struct SuffixCase {
  const wchar_t* formatType;
  const wchar_t* formatString;
  const wchar_t* suffix;
  const wchar_t* expected;
};

void expectSuffixCases(const std::vector<SuffixCase>& cases) {
  for (const SuffixCase& c : cases) {
    SCOPED_TRACE(printable(c.formatType) + " " + printable(c.formatString) + " + " + printable(c.suffix));
    TQFDUI_FORMAT entry = entryOf(L"name", c.formatString);
    CStdStr displayName, formatString, version;
    GetFormatInfo(&entry, c.formatType, c.suffix, displayName, formatString, version);
    EXPECT_EQ(formatString, CStdStr(c.expected));
    EXPECT_EQ(entry.formatString.GetText(), CStdStr(c.formatString));  // the entry keeps its own
  }
}

TEST(GetFormatInfo, DateFormatsNeverTakeASuffix) {
  std::vector<SuffixCase> cases;
  for (const wchar_t* type : {L"Date", L"date", L"DATE", L"dAtE"})
    for (const wchar_t* suffix : {kSquareFeetSuffix, L" X", L"%pr2", L""}) {
      cases.push_back({type, L"M/d/yyyy", suffix, L"M/d/yyyy"});
      cases.push_back({type, L"%lu2", suffix, L"%lu2"});
    }
  expectSuffixCases(cases);
}

TEST(GetFormatInfo, TheSquareFeetSuffixGoesOnlyOntoTheDecimalFormat) {
  expectSuffixCases({
      {L"LUnits", L"%lu2", kSquareFeetSuffix, L"%lu2%ct4%qf1 SQ. FT."},
      {L"Area", L"%lu2", kSquareFeetSuffix, L"%lu2%ct4%qf1 SQ. FT."},
      {L"LUnits", L"%LU2", kSquareFeetSuffix, L"%LU2%ct4%qf1 SQ. FT."},    // "%lu2" in any case
      {L"LUnits", L"%lu2", L"%CT4%QF1 sq. ft.", L"%lu2%CT4%QF1 sq. ft."},  // the suffix in any case
      {L"LUnits", L"%lu1", kSquareFeetSuffix, L"%lu1"},
      {L"LUnits", L"%lu4", kSquareFeetSuffix, L"%lu4"},
      {L"LUnits", L"%lu2%pr2", kSquareFeetSuffix, L"%lu2%pr2"},
      {L"LUnits", L"%lu1", L"%CT4%QF1 sq. ft.", L"%lu1"},
      {L"LUnits", L"", kSquareFeetSuffix, L""},
      {L"", L"%lu3", kSquareFeetSuffix, L"%lu3"},
      // Close to the square-feet suffix but not it: appended everywhere.
      {L"LUnits", L"%lu1", L"%ct4%qf1 SQ. FT", L"%lu1%ct4%qf1 SQ. FT"},
      {L"LUnits", L"%lu1", L"%ct4%qf1 SQ. FT. ", L"%lu1%ct4%qf1 SQ. FT. "},
  });
}

TEST(GetFormatInfo, AnyOtherSuffixGoesOntoEveryFormatString) {
  expectSuffixCases({
      {L"LUnits", L"%lu1", L" X", L"%lu1 X"},
      {L"LUnits", L"%lu2", L" X", L"%lu2 X"},
      {L"Area", L"%lu2%ct4%qf1 SQ. FT.", L"%pr2", L"%lu2%ct4%qf1 SQ. FT.%pr2"},
      {L"String", L"", L"%tc1", L"%tc1"},
      {L"Dates", L"M/d/yyyy", L" X", L"M/d/yyyy X"},  // only "Date" itself is a date type
      {L"LUnits", L"%lu1", L"", L"%lu1"},
      {L"LUnits", L"%lu2", L"", L"%lu2"},
  });
}

TEST_F(FormatInfoTest, CatalogEntriesAreResolvedBeforeTheyAreRead) {
  loadFixture();
  TQFDUI_FORMAT* decimal = catalogEntry(L"LUnits", 1);
  ASSERT_NE(decimal, nullptr);
  CStdStr displayName, formatString, version;
  GetFormatInfo(decimal, L"LUnits", kSquareFeetSuffix, displayName, formatString, version);
  EXPECT_EQ(displayName, CStdStr(L"Datum"));  // resource 2001, not the element's "Decimal"
  EXPECT_EQ(formatString, CStdStr(L"%lu2%ct4%qf1 SQ. FT."));
  EXPECT_EQ(version, CStdStr(L"2"));
  // An entry without a display name shows its format string.
  TQFDUI_FORMAT* shortDate = catalogEntry(L"Date", 0);
  ASSERT_NE(shortDate, nullptr);
  GetFormatInfo(shortDate, L"Date", L" X", displayName, formatString, version);
  EXPECT_EQ(displayName, CStdStr(L"M/d/yyyy"));
  EXPECT_EQ(formatString, CStdStr(L"M/d/yyyy"));
  EXPECT_EQ(version, CStdStr());
}

// ---------------------------------------------------------------------------
// GetFormatDisplayName

TEST_F(FormatInfoTest, NonDateEntriesShowTheirDisplayNameAsItIs) {
  const struct {
    const wchar_t* formatType;
    const wchar_t* displayName;
  } cases[] = {
      {L"LUnits", L"Decimal"}, {L"LUnits", L"M/d/yyyy"},  // looks like a picture, is not one here
      {L"Dates", L"yyyy"},     {L"", L"dd.MM.yyyy"},     {L"String", L""},
  };
  TqHostTesting::setClock(saturdayAfternoon());
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.formatType) + " " + printable(c.displayName));
    TQFDUI_FORMAT entry = entryOf(c.displayName, L"%lu2");
    EXPECT_EQ(GetFormatDisplayName(&entry, c.formatType), CStdStr(c.displayName));
  }
}

TEST_F(FormatInfoTest, DateEntriesShowTodayInTheirPicture) {
  TqHostTesting::setClock(saturdayAfternoon());
  const struct {
    const wchar_t* formatType;
    const wchar_t* picture;
    const wchar_t* shown;
  } cases[] = {
      {L"Date", L"M/d/yyyy", L"3/7/2026"},
      {L"date", L"dddd, MMMM dd, yyyy", L"Saturday, March 07, 2026"},
      {L"DATE", L"yyyy-MM-dd'T'HH:mm:ss", L"2026-03-07T14:05:09"},
      {L"Date", L"h:mm tt", L"2:05 PM"},
      {L"Date", L"'Today'", L"Today"},
      // Pictures the host cannot format show nothing.
      {L"Date", L"", L""},
      {L"Date", L"yyyy 'open", L""},
  };
  const int buffers = liveBuffers();
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.formatType) + " " + printable(c.picture));
    TQFDUI_FORMAT entry = entryOf(c.picture, L"ignored");
    EXPECT_EQ(GetFormatDisplayName(&entry, c.formatType), CStdStr(c.shown));
    EXPECT_EQ(liveBuffers(), buffers);  // the host's copy is given back
  }
}

TEST_F(FormatInfoTest, TheDateShownFollowsTheClock) {
  TQFDUI_FORMAT entry = entryOf(L"yyyy-MM-dd HH:mm", L"");
  TqHostTesting::setClock(saturdayAfternoon());
  EXPECT_EQ(GetFormatDisplayName(&entry, L"Date"), CStdStr(L"2026-03-07 14:05"));
  std::tm newYear{};
  newYear.tm_year = 1999 - 1900;
  newYear.tm_mon = 11;
  newYear.tm_mday = 31;
  newYear.tm_hour = 23;
  newYear.tm_min = 59;
  TqHostTesting::setClock(newYear);
  EXPECT_EQ(GetFormatDisplayName(&entry, L"Date"), CStdStr(L"1999-12-31 23:59"));
  // Back on the system's clock the text is a date of the right form.
  TqHostTesting::useSystemClock();
  CStdStr now = GetFormatDisplayName(&entry, L"Date");
  EXPECT_EQ(now.GetLength(), 16) << printable(now);
}

TEST_F(FormatInfoTest, CatalogDateEntriesUseTheirResolvedDisplayNameAsPictureAndStayAsTheyWere) {
  loadFixture();
  TqHostTesting::setClock(saturdayAfternoon());
  const TQFDUI_FORMAT* shortDate = catalogEntry(L"Date", 0);  // no DisplayName: the format string
  const TQFDUI_FORMAT* longDate = catalogEntry(L"Date", 1);
  ASSERT_NE(shortDate, nullptr);
  ASSERT_NE(longDate, nullptr);
  const TqUtResString before = longDate->displayName;
  EXPECT_EQ(GetFormatDisplayName(shortDate, L"Date"), CStdStr(L"3/7/2026"));
  EXPECT_EQ(GetFormatDisplayName(longDate, L"Date"), CStdStr(L"Saturday, March 07, 2026"));
  EXPECT_TRUE(longDate->displayName == before);
  // A display name that names a resource shows the resource's text.
  const TQFDUI_FORMAT* decimal = catalogEntry(L"LUnits", 1);
  ASSERT_NE(decimal, nullptr);
  EXPECT_EQ(GetFormatDisplayName(decimal, L"LUnits"), CStdStr(L"Datum"));
}

TEST_F(FormatInfoTest, ANullEntryShowsNothing) {
  TqHostTesting::setClock(saturdayAfternoon());
  const int buffers = liveBuffers();
  EXPECT_EQ(GetFormatDisplayName(nullptr, L"Date"), CStdStr());
  EXPECT_EQ(GetFormatDisplayName(nullptr, L"LUnits"), CStdStr());
  EXPECT_EQ(liveBuffers(), buffers);
}

// ---------------------------------------------------------------------------
// ExtractSeparator

int liveElements() { return TqHostTesting::counters().liveFormatElements; }

struct SeparatorCase {
  const wchar_t* formatString;
  const wchar_t* expected;
};

TEST(ExtractSeparator, OneElementByItsNumber) {
  const SeparatorCase cases[] = {
      {L"%ds1", L"System"},
      {L"%th1", L"System"},
      {L"%ds44", L","},
      {L"%th46", L"."},
      {L"%th32", L" "},
      {L"%th8217", L"\u2019"},
      // Number 0: the element's first text, or nothing.
      {L"%ds[,]", L","},
      {L"%th[ ]", L" "},
      {L"%th[System]", L"System"},
      {L"%ds[]", L""},
      {L"%ds0", L""},
      // The kind is not looked at.
      {L"%lu44", L","},
      {L"%pr1", L"System"},
      {L"%ps[a|b]", L"a"},
      {L"abc", L"abc"},  // literal text before any code is a prefix
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.formatString));
    EXPECT_EQ(ExtractSeparator(c.formatString), CStdStr(c.expected));
  }
}

TEST(ExtractSeparator, AnythingButOneElementGivesNothing) {
  const wchar_t* const formats[] = {
      L"",            // no element
      L"%ds44%th46",  // two elements
      L"%ds1%ds1",
      L"%ds[,] ",  // a code and the literal text after it
      L"x%ds44",     L"%lu2%ct4%qf1 SQ. FT.",
      L"%ds",  // malformed
      L"%ds[,",      L"%ds44%",
  };
  for (const wchar_t* format : formats) {
    SCOPED_TRACE(TqUt::toUtf8(format));
    EXPECT_EQ(ExtractSeparator(format), CStdStr());
  }
}

TEST(ExtractSeparator, ReleasesTheElements) {
  const int before = liveElements();
  for (const wchar_t* format : {L"%ds44", L"%ds[,]", L"%ds44%th46", L"%ds1", L"%ds[", L""}) {
    SCOPED_TRACE(TqUt::toUtf8(format));
    ExtractSeparator(format);
    EXPECT_EQ(liveElements(), before);
  }
}

}  // namespace
