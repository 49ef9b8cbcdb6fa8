// Tests of the host's wide formatter with arguments laid out exactly: what a
// format reads, and output cut at the cap.
#include <tqhost/base/WideFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/StringUtil.h>
#include "ArgumentArea.h"

namespace {

#ifdef TQ_HAVE_ARGUMENT_AREA

// Formats with exactly the given arguments; reading one more faults.
std::wstring format(const wchar_t* text, const ArgumentArea& args, std::size_t maxLength = 1 << 20) {
  return args.call([&](std::va_list list) {
    std::wstring out;
    TqUt::formatWide(out, text, list, maxLength);
    return out;
  });
}

// An area holding the values, in order.
template <class... T>
ArgumentArea arguments(T... values) {
  ArgumentArea area;
  (area.add(values), ...);
  return area;
}

TEST(WideFormatArguments, AMalformedDirectiveReadsNoneOfItsArguments) {
  // Each is copied as it stands, with the rest of the format, and no argument
  // is read: not the '*' width or precision, nor the value.
  const wchar_t* const formats[] = {
      L"%*", L"%#0*", L"%*k", L"%.*n", L"100%*", L"%-*.*", L"%*5d", L"%.*", L"%*.*ll", L"%0*I6", L"%*%",
  };
  for (const wchar_t* text : formats) {
    SCOPED_TRACE(TqUt::toUtf8(text));
    EXPECT_EQ(format(text, ArgumentArea()), text);
  }
  // After a well-formed directive has taken its arguments, a malformed one takes none.
  EXPECT_EQ(format(L"%*d|%.*n|%s", arguments(3, 7)), L"  7|%.*n|%s");
}

TEST(WideFormatArguments, AWellFormedDirectiveReadsExactlyItsArguments) {
  struct Case {
    const wchar_t* format;
    ArgumentArea args;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"[%*.*d]", arguments(5, 3, 7), L"[  007]"},
      {L"[%-*d|%.*s]", arguments(-4, 1, 2, static_cast<const void*>(L"abc")), L"[1   |ab]"},
      {L"[%*d]", arguments(std::numeric_limits<int>::min(), 5), L"[5" + std::wstring(62, L' ')},  // left, INT_MAX wide
      {L"%.*f", arguments(-1, 0.5), L"0.500000"},  // a negative precision is none
      {L"%Lf %g", arguments(1.25L, 2.0), L"1.250000 2"},
      {L"%lld %I64x %zu %hhd", arguments(-1LL, 255LL, 9LL, 300), L"-1 ff 9 44"},
      {L"%c%C%s%S", arguments(L'w', 'n', static_cast<const void*>(L"W"), static_cast<const void*>("N")), L"wnWN"},
      {L"%p", arguments(static_cast<const void*>(nullptr)), L"0000000000000000"},
      {L"[%.0s|%.s|%.0S|%3.0s]",
       arguments(static_cast<const void*>(L"abc"), static_cast<const void*>(L"abc"), static_cast<const void*>("abc"),
                 static_cast<const void*>(L"abc")),
       L"[|||   ]"},  // a precision of 0 prints nothing of the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.format));
    EXPECT_EQ(format(c.format, c.args, 64), c.expected);
  }
}

TEST(WideFormatCut, CutOutputIsTheStartOfTheFullOutput) {
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const wchar_t* format;
    ArgumentArea args;
  };
  const Case cases[] = {
      {L"%2000d", arguments(12345)},
      {L"%-2000d|", arguments(12345)},
      {L"%02000d", arguments(-5)},
      {L"%+02000x", arguments(255)},
      {L"%#02000x", arguments(255)},
      {L"%.2000d", arguments(12345)},
      {L"%2000.1500d", arguments(12345)},
      {L"%*.*d", arguments(3000, 2500, -42)},
      {L"%2000s", arguments(static_cast<const void*>(L"hello"))},
      {L"%2000.3s", arguments(static_cast<const void*>(L"hello"))},
      {L"%2000S", arguments(static_cast<const void*>("hello"))},
      {L"%2000c", arguments(L'x')},
      {L"%2000p", arguments(static_cast<const void*>(nullptr))},
      {L"%2000.3f", arguments(-1.5)},
      {L"%02000.3f", arguments(-1.5)},
      {L"%.3000f", arguments(1.5)},
      {L"%.30000f", arguments(0.1)},
      {L"%40000.30000f", arguments(0.1)},
      {L"%#.30000g", arguments(0.1)},
      {L"%40000.30000g", arguments(0.1)},
      {L"%.30000e", arguments(0.1)},
      {L"%.30000a", arguments(0.1)},
      {L"%40000.30000Lf", arguments(0.1L)},
      {L"%40000.30000f", arguments(infinity)},
      {L"%-40000.30000f|", arguments(-infinity)},
      {L"%2000.100000f", arguments(std::nan(""))},
      {L"ab%2000dcd", arguments(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.format));
    const std::wstring full = format(c.format, c.args, 200000);
    ASSERT_LT(full.size(), 200000u);
    for (std::size_t cap : {0, 1, 2, 5, 1029, 1500, 1990, 1999, 2000, 2001, 3001}) {
      SCOPED_TRACE(cap);
      EXPECT_EQ(format(c.format, c.args, cap), full.substr(0, cap));
    }
  }
  // The full output itself is the C library's.
  EXPECT_EQ(format(L"%2000d", arguments(12345)), std::wstring(1995, L' ') + L"12345");
  EXPECT_EQ(format(L"%02000d", arguments(-5)), L"-" + std::wstring(1998, L'0') + L"5");
  EXPECT_EQ(format(L"%2000.1500d", arguments(7)), std::wstring(500, L' ') + std::wstring(1499, L'0') + L"7");
}

TEST(WideFormatCut, CStdStrCutsAWideNumberToBlanks) {
  // The cap is the format's length plus 1023 characters.
  CStdStr s;
  s.Fmt(L"%2000d", 12345);
  EXPECT_EQ(s.str(), std::wstring(6 + 1023, L' ')) << "the first characters of the full output are blanks";
  s.Fmt(L"%-2000d", 12345);
  EXPECT_EQ(s.str(), L"12345" + std::wstring(7 + 1023 - 5, L' '));
}

#else

TEST(WideFormatArguments, NeedsTheSystemVArgumentArea) { GTEST_SKIP() << "x86-64 Linux only"; }

#endif

}  // namespace
