// Tests of CStdStr: construction, formatting, searching, replacing, comparing.
#include <tqhost/base/CStdStr.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <memory>
#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/HostTesting.h>

namespace {

CStdStr fmt(const wchar_t* format, ...) {
  CStdStr out;
  va_list args;
  va_start(args, format);
  out.FormatV(format, args);
  va_end(args);
  return out;
}

TEST(CStdStrConstruction, NullAndCharacterAndResourceId) {
  EXPECT_TRUE(CStdStr(static_cast<const wchar_t*>(nullptr)).IsEmpty());
  EXPECT_EQ(CStdStr(L'x'), L"x");
  EXPECT_EQ(CStdStr(L'x').GetLength(), 1);
  // A small integer value is a string resource id of the host's current module.
  CStdStr fromId(reinterpret_cast<const wchar_t*>(1040));
  EXPECT_FALSE(fromId.IsEmpty());
  CStdStr loaded;
  EXPECT_TRUE(loaded.Load(1040));
  EXPECT_EQ(fromId, loaded);
  EXPECT_TRUE(CStdStr(reinterpret_cast<const wchar_t*>(65535)).IsEmpty());  // no such resource
}

TEST(CStdStrConstruction, LoadLeavesTextOnMissingResource) {
  CStdStr s(L"keep");
  EXPECT_FALSE(s.Load(4242));
  EXPECT_EQ(s, L"keep");
  EXPECT_FALSE(s.Load(1040, reinterpret_cast<HINSTANCE>(&s)));  // not a module: nothing loaded
  EXPECT_EQ(s, L"keep");
}

TEST(CStdStrAssignment, FromInnerPointerAndNull) {
  CStdStr s(L"hello world");
  s = s.c_str() + 6;
  EXPECT_EQ(s, L"world");
  s = s.c_str();
  EXPECT_EQ(s, L"world");
  s += s.c_str() + 2;
  EXPECT_EQ(s, L"worldrld");
  s += s;
  EXPECT_EQ(s, L"worldrldworldrld");
  s = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStdStrAppending, TextsFromOutsideAndFromTheStringItselfAsItGrows) {
  CStdStr s(L"ab");
  s.Append(L"cdef", 2);
  EXPECT_EQ(s, L"abcd");
  s.Append(nullptr, 3);
  s.Append(L"xyz", 0);
  s += static_cast<const wchar_t*>(nullptr);
  EXPECT_EQ(s, L"abcd");
  // Each append of a part of the string doubles it, so that it must move while
  // the appended text still points into its old storage.
  std::wstring expected = L"abcd";
  for (int i = 0; i < 12; ++i) {
    s.Append(s.c_str(), static_cast<std::size_t>(s.GetLength()));
    expected += expected;
  }
  s += s.c_str() + 1;
  expected += expected.substr(1);
  s.Append(s.c_str() + s.GetLength(), 0);  // the end of the string itself: nothing
  EXPECT_EQ(s.str(), expected);
}

struct FormatCase {
  const wchar_t* expected;
  CStdStr actual;
};

TEST(CStdStrFormat, WindowsWideDialect) {
  const FormatCase cases[] = {
      {L"path C:/a%20b/c%d.fdc!", fmt(L"path %s!", L"C:/a%20b/c%d.fdc")},
      {L"[  abc][abc  ][ab]", fmt(L"[%5s][%-5s][%.2s]", L"abc", L"abc", L"abcdef")},
      {L"narrow é", fmt(L"narrow %S", "\xC3\xA9")},
      {L"narrow é", fmt(L"narrow %hs", "\xC3\xA9")},
      {L"wide ok", fmt(L"wide %ls", L"ok")},
      {L"(null)", fmt(L"%s", static_cast<const wchar_t*>(nullptr))},
      {L"c=Z C=Y", fmt(L"c=%c C=%C", L'Z', 'Y')},
      {L"-42 42 0042 +7 ff FF 17", fmt(L"%d %u %04d %+d %x %X %o", -42, 42u, 42, 7, 255, 255, 15)},
      {L"1.50 2.5e+00 3", fmt(L"%.2f %.1e %g", 1.5, 2.5, 3.0)},
      {L"big 12345678901234", fmt(L"big %lld", 12345678901234LL)},
      {L"I64 -1", fmt(L"I64 %I64d", static_cast<long long>(-1))},
      {L"100%", fmt(L"100%%")},
      {L"[   7]", fmt(L"[%*d]", 4, 7)},
      {L"[7   ]", fmt(L"[%*d]", -4, 7)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(CStdStrFormat, MalformedConversionsAreCopiedAndStopArguments) {
  // %n is unsupported: it and everything after it are copied, and the wide text
  // pointer after it is never read as something else.
  EXPECT_EQ(fmt(L"a%d %n %s", 1, L"never"), L"a1 %n %s");
  EXPECT_EQ(fmt(L"tail %"), L"tail %");
  EXPECT_EQ(fmt(L"%q%s", L"x"), L"%q%s");
  EXPECT_EQ(fmt(L"%5.3"), L"%5.3");
  EXPECT_TRUE(fmt(nullptr).IsEmpty());
}

TEST(CStdStrFormat, OutputIsCutAtFormatLengthPlus1023) {
  std::wstring longText(5000, L'x');
  CStdStr cut = fmt(L"%s", longText.c_str());
  EXPECT_EQ(cut.GetLength(), 2 + 1023);
  EXPECT_EQ(cut.str(), longText.substr(0, 1025));
  // Huge widths and precisions are bounded by the cap, not allocated.
  EXPECT_EQ(fmt(L"%999999999d", 1).GetLength(), 11 + 1023);
  EXPECT_EQ(fmt(L"%.999999999f", 1.0).GetLength(), 12 + 1023);
  CStdStr viaFmt;
  viaFmt.Fmt(L"%s|%s", longText.c_str(), L"after");
  EXPECT_EQ(viaFmt.GetLength(), 5 + 1023);
}

TEST(CStdStrSearch, FindAtAndPastTheEnd) {
  CStdStr s(L"abcabc");
  EXPECT_EQ(s.Find(L"bc"), 1);
  EXPECT_EQ(s.Find(L"bc", 2), 4);
  EXPECT_EQ(s.Find(L"c", 5), 5);
  EXPECT_EQ(s.Find(L"c", 6), -1);   // at the end
  EXPECT_EQ(s.Find(L"c", 60), -1);  // past the end
  EXPECT_EQ(s.Find(L"a", -3), 0);
  EXPECT_EQ(s.Find(L"zz"), -1);
  EXPECT_EQ(s.Find(L""), -1);
  EXPECT_EQ(s.Find(static_cast<const wchar_t*>(nullptr)), -1);
  EXPECT_EQ(CStdStr(L"<<<").Find(L"<<", 1), 1);  // overlapping occurrences are found
  EXPECT_EQ(s.Find(L'b', 2), 4);
}

TEST(CStdStrReplace, LeftToRightWithoutRescanning) {
  struct Case {
    const wchar_t* text;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* expected;
    int count;
  };
  const Case cases[] = {
      {L"a\r\nb\nc", L"\r\n", L" ", L"a b\nc", 1},
      {L"aaa", L"a", L"aa", L"aaaaaa", 3},  // inserted text is not rescanned
      {L"aaaa", L"aa", L"a", L"aa", 2},     // left to right, non-overlapping
      {L"abab", L"ab", L"", L"", 2},
      {L"abc", L"", L"x", L"abc", 0},  // empty old text replaces nothing
      {L"abc", nullptr, L"x", L"abc", 0},
      {L"abc", L"b", nullptr, L"ac", 1},  // null new text counts as empty
      {L"xyz", L"q", L"r", L"xyz", 0},
  };
  for (const auto& c : cases) {
    CStdStr s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(s, c.expected) << c.text;
  }
  CStdStr self(L"abab");
  self.Replace(self.c_str() + 2, L"-");  // old text inside the string itself
  EXPECT_EQ(self, L"--");
}

TEST(CStdStrCompare, CaseInsensitiveForms) {
  EXPECT_EQ(CStdStr(L"LUnits").CompareNoCase(L"lunits"), 0);
  EXPECT_LT(CStdStr(L"abc").CompareNoCase(L"abd"), 0);
  EXPECT_GT(CStdStr(L"abcd").CompareNoCase(L"ABC"), 0);
  EXPECT_LT(CStdStr(L"ab").CompareNoCase(L"abc"), 0);
  EXPECT_EQ(CStdStr(L"").CompareNoCase(nullptr), 0);
  EXPECT_EQ(CStdStr(L"Dates").CollateNoCase(L"DATES"), 0);
  EXPECT_NE(CStdStr(L"Dates").CollateNoCase(L"Dates "), 0);  // no trimming
  EXPECT_NE(CStdStr(L"a").CollateNoCase(L"b"), 0);
  EXPECT_EQ(CStdStr(L"Dates").CollateKeyNoCase(), CStdStr(L"dATES").CollateKeyNoCase());
  EXPECT_NE(CStdStr(L"Dates").CollateKeyNoCase(), CStdStr(L"Date").CollateKeyNoCase());
}

// A string may hold null characters: it compares by its length, the other text
// up to its terminating null, and neither is read past its end. The other text
// sits in a block of its own size, so that a read beyond it is seen.
TEST(CStdStrCompare, CaseInsensitiveWithNullCharactersInside) {
  struct Case {
    std::wstring mine;
    const wchar_t* other;
    int sign;
  };
  const Case cases[] = {
      {std::wstring(L"a\0", 2), L"a", 1},                                             // longer: its null is a character
      {std::wstring(L"A\0b", 3), L"a", 1},                                            // the other ends inside
      {std::wstring(L"\0", 1), L"", 1},       {std::wstring(L"a\0b", 3), L"ab", -1},  // a null character sorts first
      {std::wstring(L"ab\0", 3), L"AB", 1},   {std::wstring(L"ab"), L"ABC", -1},
      {std::wstring(L"x\0y", 3), nullptr, 1},
  };
  for (const Case& c : cases) {
    const std::size_t size = c.other ? std::wcslen(c.other) + 1 : 0;
    std::unique_ptr<wchar_t[]> other(c.other ? new wchar_t[size] : nullptr);
    if (c.other) std::wmemcpy(other.get(), c.other, size);
    const int result = CStdStr(c.mine).CompareNoCase(other.get());
    EXPECT_EQ((result > 0) - (result < 0), c.sign)
        << TqUt::toUtf8(c.mine) << " against " << TqUt::toUtf8(c.other ? c.other : L"(null)");
  }
}

TEST(CStdStrCompare, CollationFollowsTheGlobalLocale) {
  std::locale saved;
  try {
    std::locale::global(std::locale("C.UTF-8"));
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "C.UTF-8 locale not available";
  }
  // Lowering in the global locale reaches beyond ASCII.
  EXPECT_EQ(CStdStr(L"ÉTÉ").CollateNoCase(L"été"), 0);
  EXPECT_EQ(CStdStr(L"ÉTÉ").CollateKeyNoCase(), CStdStr(L"été").CollateKeyNoCase());
  std::locale::global(saved);
}

TEST(CStdStrEdit, TrimUpperAndSubstrings) {
  CStdStr s(L" \t two words \n");
  EXPECT_EQ(CStdStr(s).TrimLeft(), L"two words \n");
  EXPECT_EQ(CStdStr(s).TrimRight(), L" \t two words");
  EXPECT_EQ(CStdStr(L"12.500").TrimRight(L'0'), L"12.5");
  EXPECT_EQ(CStdStr(L"abc").MakeUpper(), L"ABC");
  CStdStr t(L"abcdef");
  EXPECT_EQ(t.Left(2), L"ab");
  EXPECT_EQ(t.Left(99), L"abcdef");
  EXPECT_EQ(t.Mid(2, 2), L"cd");
  EXPECT_EQ(t.Mid(4), L"ef");
  EXPECT_EQ(t.Mid(40), L"");
  EXPECT_EQ(t.Right(2), L"ef");
  EXPECT_EQ(t.GetAt(9), L'\0');
  // Concatenation is part of the host's interface (this program links it from the library).
  EXPECT_EQ(CStdStr(L"a") + L"b" + CStdStr(L"c"), L"abc");
  EXPECT_EQ(L"x" + CStdStr(L"y"), L"xy");
}

// Copies share a buffer ----------------------------------------------------------

// Every operation that changes a string, applied to one of two copies: the
// other copy keeps its text, and the changed one has the text expected.
TEST(CStdStrSharing, ChangingOneCopyLeavesTheOtherAsItWas) {
  struct Case {
    const char* name;
    void (*change)(CStdStr&);
    const wchar_t* expected;
  } cases[] = {
      {"assign text", [](CStdStr& s) { s = L"other"; }, L"other"},
      {"assign character", [](CStdStr& s) { s = L'x'; }, L"x"},
      {"assign null", [](CStdStr& s) { s = static_cast<const wchar_t*>(nullptr); }, L""},
      {"append text", [](CStdStr& s) { s += L"!"; }, L" Mixed Case !"},
      {"append itself", [](CStdStr& s) { s += s; }, L" Mixed Case  Mixed Case "},
      {"append character", [](CStdStr& s) { s += L'.'; }, L" Mixed Case ."},
      {"append counted", [](CStdStr& s) { s.Append(L"abc", 2); }, L" Mixed Case ab"},
      {"upper", [](CStdStr& s) { s.MakeUpper(); }, L" MIXED CASE "},
      {"lower", [](CStdStr& s) { s.MakeLower(); }, L" mixed case "},
      {"trim", [](CStdStr& s) { s.Trim(); }, L"Mixed Case"},
      {"trim a character", [](CStdStr& s) { s.TrimRight(L' '); }, L" Mixed Case"},
      {"replace", [](CStdStr& s) { s.Replace(L"Case", L"Up"); }, L" Mixed Up "},
      {"empty", [](CStdStr& s) { s.Empty(); }, L""},
      {"format", [](CStdStr& s) { s.Fmt(L"%d", 7); }, L"7"},
      {"fill a buffer",
       [](CStdStr& s) {
         wchar_t* chars = s.GetBufferSetLength(3);
         chars[0] = L'a';
         chars[1] = L'b';
         chars[2] = L'c';
         s.ReleaseBuffer();
       },
       L"abc"},
  };
  for (const Case& c : cases) {
    CStdStr original(L" Mixed Case ");
    CStdStr copy(original);
    ASSERT_EQ(copy.c_str(), original.c_str()) << c.name << ": a copy shares the buffer";
    c.change(copy);
    EXPECT_EQ(original, L" Mixed Case ") << c.name;
    EXPECT_EQ(copy, c.expected) << c.name;
    CStdStr assigned;
    assigned = original;
    c.change(original);
    EXPECT_EQ(assigned, L" Mixed Case ") << c.name << " (the copy made by assignment)";
  }
}

TEST(CStdStrSharing, CopiesMovesAndTheirEnds) {
  CStdStr a(L"shared text");
  {
    CStdStr b(a);
    CStdStr c;
    c = b;
    EXPECT_EQ(c.c_str(), a.c_str());
    c = c;  // assigning a string to itself keeps it
    EXPECT_EQ(c, L"shared text");
  }
  EXPECT_EQ(a, L"shared text") << "the copies went, the text stays";
  CStdStr moved(std::move(a));
  EXPECT_EQ(moved, L"shared text");
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from string is empty
  CStdStr target(L"old");
  target = std::move(moved);
  EXPECT_EQ(target, L"shared text");
  // An empty string shares nothing and still gives a terminated text.
  CStdStr empty;
  EXPECT_EQ(empty.c_str()[0], L'\0');
  EXPECT_EQ(CStdStr(empty).GetLength(), 0);
  EXPECT_EQ(empty, CStdStr(L""));
}

TEST(CStdStrSharing, FillingABufferAndGrowingPieceByPiece) {
  CStdStr s(L"keep");
  wchar_t* chars = s.GetBufferSetLength(6);
  EXPECT_EQ(std::wstring(chars, 4), L"keep") << "the first characters are kept";
  chars[4] = L'e';
  chars[5] = L'r';
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"keeper");
  s.GetBufferSetLength(6);
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, L"ke");
  s.GetBufferSetLength(2);
  s.ReleaseBuffer(50);
  EXPECT_EQ(s, L"ke") << "never longer than the buffer asked for";
  CStdStr shared(s);
  shared.ReleaseBuffer(0);
  EXPECT_EQ(s, L"ke") << "a shared buffer is never cut";
  // Appending a character at a time keeps every character (the buffer grows in steps).
  CStdStr grown;
  std::wstring expected;
  for (int i = 0; i < 5000; ++i) {
    wchar_t c = static_cast<wchar_t>(L'a' + i % 26);
    grown += c;
    expected += c;
  }
  EXPECT_EQ(grown.str(), expected);
}

}  // namespace
