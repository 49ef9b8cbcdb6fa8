// Tests of the host's string helpers: UTF-8, numbers, comparison, splitting, search.
#include <tqhost/base/StringUtil.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixes the results of the string helpers for ordinary, malformed and null input: UTF-8 conversion
// both ways, number reading, comparison without case, splitting and list search. The split cases
// go through a small wrapper that turns the pieces into plain strings and checks the returned
// count on every call. The appending test calls the parser directly, because the wrapper starts
// from an empty list.
TEST(Utf8, RoundTripAndMalformedInput) {
  std::wstring text = L"Größe € 𝄞";
  EXPECT_EQ(TqUt::fromUtf8(TqUt::toUtf8(text)), text);
  // The literals are split because a hex escape takes in every hex digit that follows, and b is
  // one.
  EXPECT_EQ(TqUt::fromUtf8("a\xFF"
                           "b"),
            L"a\xFFFD"
            L"b");
  // Each byte that cannot be decoded gives its own U+FFFD, so two bytes give two marks and the
  // surrogate's three give three.
  EXPECT_EQ(TqUt::fromUtf8("\xE2\x82"), L"\xFFFD\xFFFD");            // cut off by the end
  EXPECT_EQ(TqUt::fromUtf8("\xC0\xAF"), L"\xFFFD\xFFFD");            // overlong
  EXPECT_EQ(TqUt::fromUtf8("\xED\xA0\x80"), L"\xFFFD\xFFFD\xFFFD");  // surrogate
  // 0x110000 is one past the last code point, so it is written as the three bytes of U+FFFD.
  EXPECT_EQ(TqUt::toUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

TEST(Numbers, WtoiReadsDecimalTextModulo32Bits) {
  struct Case {
    const wchar_t* text;
    int expected;
  };
  const Case cases[] = {
      {L"42", 42},         {L"  -17x", -17},           {L"+5", 5},    {L"", 0},    {L"abc", 0}, {L"-1", -1},
      {L"4294967295", -1}, {L"2147483648", INT32_MIN}, {L"12.9", 12}, {L"\t7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ms_wtoi(c.text), c.expected) << c.text;
  EXPECT_EQ(ms_wtoi(nullptr), 0);
  // The int holds 4000000000 - 4294967296 = -294967296, and the cast to unsigned restores the
  // number.
  EXPECT_EQ(static_cast<unsigned>(ms_wtoi(L"4000000000")), 4000000000u);
}

TEST(Numbers, WtofUsesTheClassicLocale) {
  struct Case {
    const wchar_t* text;
    double expected;
  };
  const Case cases[] = {
      {L"25.4", 25.4}, {L" -0.5", -0.5}, {L"1e3", 1000.0}, {L"+2", 2.0},
      {L"", 0.0},      {L"x1", 0.0},     {L"3,5", 3.0},    {L"0.3048ft", 0.3048},
  };
  // "3,5" stops at the comma and reads as 3, since the classic locale's decimal point is a dot.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ms_wtof(c.text), c.expected) << c.text;
  EXPECT_EQ(ms_wtof(nullptr), 0.0);
  EXPECT_TRUE(std::isinf(ms_wtof(L"1e999")));
}

TEST(Compare, WcsicmpIgnoresCase) {
  EXPECT_EQ(ms_wcsicmp(L"TqField.bundle", L"tqfield.BUNDLE"), 0);
  // By character code B (66) comes before a (97), so this order holds only if case is folded
  // first.
  EXPECT_LT(ms_wcsicmp(L"a", L"B"), 0);
  EXPECT_EQ(ms_wcsicmp(nullptr, L""), 0);
  EXPECT_NE(ms_wcsicmp(L"a", L"a "), 0);
}

std::vector<std::wstring> split(const wchar_t* text, const wchar_t* delimiters, int options) {
  CStdContainer<CStdStr> pieces;
  int n = TqUt::ParseDelimitedString(text, delimiters, pieces, options);
  std::vector<std::wstring> out;
  for (const auto& p : pieces) out.push_back(p.str());
  EXPECT_EQ(n, static_cast<int>(out.size()));
  return out;
}

TEST(Split, OptionsElevenAndFifteen) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ(split(L"Distance, Area,,Angle ", L",", 11), (V{L"Distance", L"Area", L"Angle"}));
  EXPECT_EQ(split(L"Dates;Objects,Other", L",;", 15), (V{L"Dates", L"Objects", L"Other"}));
  // The quotes go along with the blanks around them, and the empty pieces at the end are dropped.
  EXPECT_EQ(split(L" \"Sheet, Set\" ; Dates;;", L";", 15), (V{L"Sheet, Set", L"Dates"}));
  EXPECT_EQ(split(L"A;A", L",;", 15), (V{L"A", L"A"}));  // repeats are kept
  EXPECT_EQ(split(L"a, b", L",", 0), (V{L"a", L" b"}));  // no trimming without the option
  EXPECT_EQ(split(L"a,,b", L",", 8), (V{L"a", L"", L"b"}));
  // Under option 0 a single colon does not separate; under 15, as above, each character of the
  // delimiter text does.
  EXPECT_EQ(split(L"a::b:c", L"::", 0), (V{L"a", L"b:c"}));  // the whole delimiter text
  EXPECT_EQ(split(L"", L",", 15), V{});
  EXPECT_EQ(split(nullptr, L",", 15), V{});
  EXPECT_EQ(split(L"whole", nullptr, 15), V{L"whole"});
  EXPECT_EQ(split(L" , ;", L",;", 15), V{});
}

TEST(Split, AppendsToTheList) {
  CStdContainer<CStdStr> pieces;
  pieces.Add(L"first");
  TqUt::ParseDelimitedString(L"a,b", L",", pieces, 11);
  ASSERT_EQ(pieces.GetSize(), 3);
  EXPECT_EQ(pieces[0], L"first");
}

TEST(FindInArray, ExactWithZeroIgnoringCaseWithOne) {
  CStdContainer<CStdStr> ids{L"TqDate", L"TqFileName", L"TqDate"};
  // The id is in the list twice, and the first index is the one returned.
  EXPECT_EQ(TqUt::FindInArray(L"TqDate", ids, 0), 0);
  EXPECT_EQ(TqUt::FindInArray(L"TqFileName", ids, 0), 1);
  EXPECT_EQ(TqUt::FindInArray(L"tqdate", ids, 0), -1);
  EXPECT_EQ(TqUt::FindInArray(L"tqdate", ids, 1), 0);
  EXPECT_EQ(TqUt::FindInArray(nullptr, ids, 0), -1);
  EXPECT_EQ(TqUt::FindInArray(L"TqDate", CStdContainer<CStdStr>{}, 0), -1);
}

}  // namespace
