// Tests of the format info services: the separator of a one-element format string.
#include "formats/FormatInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "base/StringUtil.h"
#include "testing/HostTesting.h"

namespace {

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
      {L"abc", L"abc"},     // literal text before any code is a prefix
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.formatString));
    EXPECT_EQ(ExtractSeparator(c.formatString), CStdStr(c.expected));
  }
}

TEST(ExtractSeparator, AnythingButOneElementGivesNothing) {
  const wchar_t* const formats[] = {
      L"",             // no element
      L"%ds44%th46",   // two elements
      L"%ds1%ds1",
      L"%ds[,] ",      // a code and the literal text after it
      L"x%ds44",
      L"%lu2%ct4%qf1 SQ. FT.",
      L"%ds",          // malformed
      L"%ds[,",
      L"%ds44%",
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
