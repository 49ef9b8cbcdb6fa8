// Tests of the host's format string parser: the elements of well-formed strings,
// the statuses of malformed ones, ownership of the elements, and generated strings.
#include <tqhost/database/FormatParser.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <tqhost/base/StringUtil.h>
#include <tqhost/testing/HostTesting.h>

namespace {

namespace Kind = TqFdFormatKind;
namespace Status = TqFdFormatStatus;

// A parsed element as plain values, so that tests compare and print it.
struct Element {
  // Stays 0 for elements that carry text. Since comparison includes it, a parser that left a stray
  // number in a text element would fail.
  std::int32_t kind = 0;
  std::int32_t number = 0;
  // Number codes have no text, a bracketed separator has one, and a prefix and suffix element has
  // two, prefix first, even when either is empty.
  std::vector<std::wstring> texts;

  // Compares all three members, and through the vector every text in order. Comparing whole
  // element lists relies on it.
  friend bool operator==(const Element&, const Element&) = default;
};

// GoogleTest finds this by its name and argument type, so it has to stay in the namespace of
// Element. The kind is printed in hex, and the stream is set back to decimal because the setting
// would otherwise stick to the number.
void PrintTo(const Element& e, std::ostream* os) {
  *os << "{kind 0x" << std::hex << e.kind << std::dec << ", number " << e.number << ", texts [";
  for (std::size_t k = 0; k < e.texts.size(); ++k) *os << (k ? ", " : "") << '"' << TqUt::toUtf8(e.texts[k]) << '"';
  *os << "]}";
}

Element code(std::int32_t kind, std::int32_t number) { return {kind, number, {}}; }
Element text(std::int32_t kind, std::wstring value) { return {kind, 0, {std::move(value)}}; }
// Literal text before the first code has the same kind as a %ps code, with the other half empty.
// The result of "$" therefore equals that of "%ps[$]".
Element prefix(std::wstring value) { return {Kind::kPrefixSuffix, 0, {std::move(value), L""}}; }
Element suffix(std::wstring value) { return {Kind::kPrefixSuffix, 0, {L"", std::move(value)}}; }
Element prefixSuffix(std::wstring p, std::wstring s) { return {Kind::kPrefixSuffix, 0, {std::move(p), std::move(s)}}; }

struct Parsed {
  // Start values that a parse does not give: success reports offset -1 and a rejection the
  // position of a '%', so an offset still at -2 was never written.
  int status = -1;
  int offset = -2;
  std::vector<Element> elements;
};

// Parses through the host's interface and always gives the elements back.
Parsed parse(const wchar_t* format) {
  TqArray<TQFD_FORMAT*> list;
  Parsed result;
  result.status = tqdbParseFormat(format, list, &result.offset);
  // The elements are copied into plain values here because tqdbDeleteArray below frees them. After
  // a rejected string the list is empty and the loop does nothing.
  for (const TQFD_FORMAT* element : list) {
    Element e{element->kind, element->number, {}};
    for (const TqString& t : element->texts) e.texts.push_back(t.str());
    result.elements.push_back(std::move(e));
  }
  tqdbDeleteArray(list);
  return result;
}

// The counter covers the whole process, so tests take it before and after and compare the two
// instead of expecting zero.
int liveElements() { return TqHostTesting::counters().liveFormatElements; }

std::string show(const std::wstring& format) { return TqUt::toUtf8(format); }

// ---------------------------------------------------------------------------
// Well-formed strings

struct ValidCase {
  const wchar_t* format;
  std::vector<Element> expected;
};

// Literal text is a prefix until the first code and a suffix from then on, even between two codes:
// in "pre%lu2mid%pr3post" both mid and post are suffixes. Percent signs pair up from the left, so
// in "%%%lu2" the first two give a literal percent sign and the third opens the code. Inside
// brackets nothing is escaped or nested: "%%[|" stays as written and the first ']' ends the text.
TEST(FormatParserValid, GivesTheElementsInOrder) {
  const ValidCase cases[] = {
      {L"", {}},
      {L"%lu2", {code(Kind::kLinearUnits, 2)}},
      {L"%au0", {code(Kind::kAngularUnits, 0)}},
      {L"%pr8", {code(Kind::kPrecision, 8)}},
      {L"%ct4", {code(Kind::kConversion, 4)}},
      {L"%qf1", {code(Kind::kDisplayFlags, 1)}},
      {L"%tc3", {code(Kind::kTextCase, 3)}},
      {L"%lu2%ct4%qf1 SQ. FT.",
       {code(Kind::kLinearUnits, 2), code(Kind::kConversion, 4), code(Kind::kDisplayFlags, 1), suffix(L" SQ. FT.")}},
      {L"$%lu2%pr2", {prefix(L"$"), code(Kind::kLinearUnits, 2), code(Kind::kPrecision, 2)}},
      {L"pre%lu2mid%pr3post",
       {prefix(L"pre"), code(Kind::kLinearUnits, 2), suffix(L"mid"), code(Kind::kPrecision, 3), suffix(L"post")}},
      {L"%lu2 %au3", {code(Kind::kLinearUnits, 2), suffix(L" "), code(Kind::kAngularUnits, 3)}},
      {L"%au1%pr-3", {code(Kind::kAngularUnits, 1), code(Kind::kPrecision, -3)}},
      // Any integer parses; what it means is the reader's business.
      {L"%lu0", {code(Kind::kLinearUnits, 0)}},
      {L"%lu6", {code(Kind::kLinearUnits, 6)}},
      {L"%au-1", {code(Kind::kAngularUnits, -1)}},
      {L"%pr007", {code(Kind::kPrecision, 7)}},
      {L"%pr-0", {code(Kind::kPrecision, 0)}},
      {L"%pr2147483647", {code(Kind::kPrecision, std::numeric_limits<std::int32_t>::max())}},
      {L"%pr-2147483648", {code(Kind::kPrecision, std::numeric_limits<std::int32_t>::min())}},
      {L"%pr000000000000000000012", {code(Kind::kPrecision, 12)}},
      // Digits end at the first other character, which starts literal text.
      {L"%lu12abc", {code(Kind::kLinearUnits, 12), suffix(L"abc")}},
      {L"%lu2-3", {code(Kind::kLinearUnits, 2), suffix(L"-3")}},
      // Separators, by number and by text.
      {L"%ds44", {code(Kind::kDecimalSeparator, 44)}},
      {L"%ds1", {code(Kind::kDecimalSeparator, 1)}},
      {L"%ds0", {code(Kind::kDecimalSeparator, 0)}},
      {L"%ds[,]", {text(Kind::kDecimalSeparator, L",")}},
      {L"%ds[]", {text(Kind::kDecimalSeparator, L"")}},
      {L"%th46", {code(Kind::kThousandsSeparator, 46)}},
      {L"%th[ ]", {text(Kind::kThousandsSeparator, L" ")}},
      {L"%th[%%[|]", {text(Kind::kThousandsSeparator, L"%%[|")}},
      // Prefix and suffix: the first '|' splits, a text without one is all prefix.
      {L"%ps[approx. | m]", {prefixSuffix(L"approx. ", L" m")}},
      {L"%ps[p]", {prefixSuffix(L"p", L"")}},
      {L"%ps[|]", {prefixSuffix(L"", L"")}},
      {L"%ps[]", {prefixSuffix(L"", L"")}},
      {L"%ps[a|b|c]", {prefixSuffix(L"a", L"b|c")}},
      {L"%ps[%lu2[x]", {prefixSuffix(L"%lu2[x", L"")}},
      {L"%ps[a|b]x", {prefixSuffix(L"a", L"b"), suffix(L"x")}},
      {L"x%ps[a|b]", {prefix(L"x"), prefixSuffix(L"a", L"b")}},
      // Literal text and the escaped percent sign.
      {L"text only", {prefix(L"text only")}},
      {L"100%%", {prefix(L"100%")}},
      {L"%%", {prefix(L"%")}},
      {L"a%%b", {prefix(L"a%b")}},
      {L"%lu2%%", {code(Kind::kLinearUnits, 2), suffix(L"%")}},
      {L"%%lu2", {prefix(L"%lu2")}},
      {L"%%%lu2", {prefix(L"%"), code(Kind::kLinearUnits, 2)}},
      {L"%lu2]", {code(Kind::kLinearUnits, 2), suffix(L"]")}},
      {L"[%lu2", {prefix(L"["), code(Kind::kLinearUnits, 2)}},
      {L"\u20ac%lu2 m\u00b2", {prefix(L"\u20ac"), code(Kind::kLinearUnits, 2), suffix(L" m\u00b2")}},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(show(c.format));
    Parsed parsed = parse(c.format);
    EXPECT_EQ(parsed.status, Status::kOk);
    // Offset -1 says that no place was rejected; 0 would point at the first character.
    EXPECT_EQ(parsed.offset, -1);
    EXPECT_EQ(parsed.elements, c.expected);
  }
}

TEST(FormatParserValid, SampleCatalogFormatsParse) {
  for (int mode = 1; mode <= 5; ++mode) {
    std::wstring format = L"%lu" + std::to_wstring(mode);
    EXPECT_EQ(parse(format.c_str()).elements, std::vector<Element>{code(Kind::kLinearUnits, mode)});
  }
  for (int mode = 0; mode <= 4; ++mode) {
    std::wstring format = L"%au" + std::to_wstring(mode);
    EXPECT_EQ(parse(format.c_str()).elements, std::vector<Element>{code(Kind::kAngularUnits, mode)});
  }
  for (int places = 0; places <= 8; ++places) {
    std::wstring format = L"%pr" + std::to_wstring(places);
    EXPECT_EQ(parse(format.c_str()).elements, std::vector<Element>{code(Kind::kPrecision, places)});
  }
}

TEST(FormatParserValid, NullParsesLikeEmpty) {
  Parsed parsed = parse(nullptr);
  EXPECT_EQ(parsed.status, Status::kOk);
  // A null format is a valid empty one: success, no elements and no offset.
  EXPECT_EQ(parsed.offset, -1);
  EXPECT_TRUE(parsed.elements.empty());
}

TEST(FormatParserValid, OffsetIsOptional) {
  TqArray<TQFD_FORMAT*> list;
  EXPECT_EQ(tqdbParseFormat(L"%lu2", list), Status::kOk);
  EXPECT_EQ(list.length(), 1);
  tqdbDeleteArray(list);
  // A rejected string leaves the list as it was, here empty, so there is nothing to free
  // afterwards.
  EXPECT_NE(tqdbParseFormat(L"%zz2", list), Status::kOk);
  EXPECT_TRUE(list.isEmpty());
}

// ---------------------------------------------------------------------------
// Malformed strings

struct MalformedCase {
  const wchar_t* format;
  int status;
  int offset;  // of the '%' that opens the rejected code
};

// The offset is that of the whole code and not of the character that spoilt it: in "%lu2%th[,%lu2"
// it is 4, where %th begins. In "%%%" the first two signs are a literal, so the third is reported
// at 2. "%lu[" is a wrong argument and not unclosed text, since %lu takes no brackets at all.
// 4294967298 would come out as 2 if cut to 32 bits and has to be refused instead.
TEST(FormatParserMalformed, IsRejectedWithItsStatusAndWhere) {
  const MalformedCase cases[] = {
      {L"%", Status::kUnknownCode, 0},
      {L"%l", Status::kUnknownCode, 0},
      {L"%xy1", Status::kUnknownCode, 0},
      {L"%LU2", Status::kUnknownCode, 0},
      {L"%Lu2", Status::kUnknownCode, 0},
      {L"%1", Status::kUnknownCode, 0},
      {L"% lu2", Status::kUnknownCode, 0},
      {L"abc%", Status::kUnknownCode, 3},
      {L"%lu2%zz1", Status::kUnknownCode, 4},
      {L"%lu2 SQ%", Status::kUnknownCode, 7},
      {L"%%%", Status::kUnknownCode, 2},
      {L"%lu", Status::kMissingArgument, 0},
      {L"%lu-", Status::kMissingArgument, 0},
      {L"%lu-x", Status::kMissingArgument, 0},
      {L"%lu+2", Status::kMissingArgument, 0},
      {L"%lu 2", Status::kMissingArgument, 0},
      {L"%lux", Status::kMissingArgument, 0},
      {L"%ps", Status::kMissingArgument, 0},
      {L"%psx", Status::kMissingArgument, 0},
      {L"%ds-[,]", Status::kMissingArgument, 0},
      {L"x%lu2%pr", Status::kMissingArgument, 5},
      {L"%ds[", Status::kUnclosedText, 0},
      {L"%ps[a|b", Status::kUnclosedText, 0},
      {L"%lu2%th[,%lu2", Status::kUnclosedText, 4},
      {L"%pr2147483648", Status::kNumberOutOfRange, 0},
      {L"%pr-2147483649", Status::kNumberOutOfRange, 0},
      {L"%pr4294967298", Status::kNumberOutOfRange, 0},
      {L"%pr99999999999999999999999999", Status::kNumberOutOfRange, 0},
      {L"%lu[2]", Status::kWrongArgument, 0},
      {L"%pr[x]", Status::kWrongArgument, 0},
      {L"%lu[", Status::kWrongArgument, 0},
      {L"%ps3", Status::kWrongArgument, 0},
      {L"%ps-1", Status::kWrongArgument, 0},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(show(c.format));
    Parsed parsed = parse(c.format);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.offset, c.offset);
    // Valid codes before the bad one are dropped too: "%lu2%zz1" gives no element, not even the
    // %lu2.
    EXPECT_TRUE(parsed.elements.empty());
  }
}

// A code's number is written in the digits 0-9 alone. Digits of other scripts,
// which a test for digits by character class may accept in some locales, are
// no number: right after a code they leave it without its argument, and after a
// number they end it and begin literal text. The same in a UTF-8 locale.
TEST(FormatParserMalformed, OnlyTheDigitsZeroToNineMakeANumber) {
  const wchar_t* const otherDigits[] = {
      L"\x0660",  L"\x0662", L"\x0669",  // Arabic-Indic
      L"\x06F5",                         // extended Arabic-Indic
      L"\x0966",                         // Devanagari
      L"\xFF11",                         // fullwidth
      L"\x00B2",                         // superscript two
      L"\x1D7CE",                        // mathematical bold zero
  };
  // With a null name setlocale only reports the current locale. The text it returns may be
  // overwritten by the next call, so it is copied before the loop changes anything.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  for (const char* locale : {"C", "C.UTF-8"}) {
    // Not every system has C.UTF-8. A locale that cannot be set is skipped and does not fail the
    // test.
    if (!std::setlocale(LC_ALL, locale)) continue;
    SCOPED_TRACE(locale);
    for (const wchar_t* digit : otherDigits) {
      SCOPED_TRACE(show(digit));
      const std::wstring d(digit);
      // The foreign digit stands right after a code, after a minus sign, before an ordinary digit
      // and after leading text. In each place the code is left without a number.
      for (const std::wstring& format : {L"%lu" + d, L"%pr-" + d, L"%ds" + d + L"4", L"x%au" + d})
        EXPECT_EQ(parse(format.c_str()).status, Status::kMissingArgument) << show(format);
      // Here a valid digit came first, so the number ends at 2 and the foreign digit begins a
      // suffix. The extra parentheses around the expected list keep the macro from splitting it at
      // its commas.
      EXPECT_EQ(parse((L"%pr2" + d).c_str()).elements, (std::vector<Element>{code(Kind::kPrecision, 2), suffix(d)}));
      EXPECT_EQ(parse((L"%lu1" + d + L"%pr3").c_str()).elements,
                (std::vector<Element>{code(Kind::kLinearUnits, 1), suffix(d), code(Kind::kPrecision, 3)}));
    }
  }
  // The locale belongs to the whole process and later tests would inherit it. The checks in the
  // loop are EXPECT and not ASSERT, so a failure still reaches this line.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(FormatParserMalformed, LeavesNoElementAlive) {
  const int before = liveElements();
  // Each string fails only after elements have been made: five in the first, several with texts in
  // the second, a single number code in the third. All of them must be freed on the way out.
  for (const wchar_t* format : {L"$%lu2%ct4%qf1 SQ. FT.%zz", L"pre%ps[a|b]%lu2%th[", L"%lu2%pr2147483648"}) {
    TqArray<TQFD_FORMAT*> list;
    EXPECT_NE(tqdbParseFormat(format, list), Status::kOk);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(liveElements(), before);
  }
}

TEST(FormatParserMalformed, EveryStatusHasItsOwnText) {
  const int statuses[] = {Status::kOk,           Status::kUnknownCode,      Status::kMissingArgument,
                          Status::kUnclosedText, Status::kNumberOutOfRange, Status::kWrongArgument,
                          Status::kNoMemory};
  std::vector<std::wstring> seen;
  for (int status : statuses) {
    // Kept as a string so that texts are compared by their characters; plain pointers would be
    // compared by address.
    std::wstring described = tqdbFormatStatusText(status);
    EXPECT_FALSE(described.empty());
    EXPECT_NE(described, L"unknown status");
    for (const std::wstring& other : seen) EXPECT_NE(described, other);
    seen.push_back(described);
  }
  // Numbers that are no status get this common text, on both sides of the range.
  EXPECT_STREQ(tqdbFormatStatusText(99), L"unknown status");
  EXPECT_STREQ(tqdbFormatStatusText(-1), L"unknown status");
}

// ---------------------------------------------------------------------------
// The list and its elements

TEST(FormatParserList, AppendsAfterWhatTheListHolds) {
  TqArray<TQFD_FORMAT*> list;
  ASSERT_EQ(tqdbParseFormat(L"%lu2", list), Status::kOk);
  ASSERT_EQ(tqdbParseFormat(L"%au3 deg", list), Status::kOk);
  // One element from the first string and two from the second, the code and its suffix. The second
  // call must add to the list without clearing it.
  ASSERT_EQ(list.length(), 3);
  EXPECT_EQ(list[0]->kind, Kind::kLinearUnits);
  EXPECT_EQ(list[1]->kind, Kind::kAngularUnits);
  EXPECT_EQ(list[2]->texts[1].str(), L" deg");
  // A rejected string appends nothing and leaves the earlier elements alone.
  EXPECT_EQ(tqdbParseFormat(L"%lu4%", list), Status::kUnknownCode);
  // The string just rejected starts with a valid %lu4. Had it been appended before the error was
  // found, the length would be 4.
  EXPECT_EQ(list.length(), 3);
  EXPECT_EQ(list[0]->number, 2);
  tqdbDeleteArray(list);
}

TEST(FormatParserList, DeleteArrayFreesEveryElementAndEmptiesTheList) {
  const int before = liveElements();
  TqArray<TQFD_FORMAT*> list;
  ASSERT_EQ(tqdbParseFormat(L"$%lu2%ct4%qf1 SQ. FT.", list), Status::kOk);
  // Five elements: the prefix "$", three number codes and the suffix " SQ. FT.".
  EXPECT_EQ(liveElements(), before + 5);
  tqdbDeleteArray(list);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(liveElements(), before);
  tqdbDeleteArray(list);  // an empty list is fine, and so is deleting twice
  EXPECT_EQ(liveElements(), before);
}

// Null entries stand both before and after a real element, so stopping at the first null would
// leave the element alive and the count too high.
TEST(FormatParserList, DeleteArraySkipsNullEntries) {
  const int before = liveElements();
  TqArray<TQFD_FORMAT*> list;
  list.append(nullptr);
  ASSERT_EQ(tqdbParseFormat(L"%lu2", list), Status::kOk);
  list.append(nullptr);
  tqdbDeleteArray(list);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(liveElements(), before);
}

TEST(FormatParserList, CopiedElementsAreCountedToo) {
  const int before = liveElements();
  {
    TqArray<TQFD_FORMAT*> list;
    ASSERT_EQ(tqdbParseFormat(L"%ps[a|b]", list), Status::kOk);
    TQFD_FORMAT copy(*list[0]);
    // One more for the parsed element and one for its copy, so copying has to raise the counter
    // just as parsing does.
    EXPECT_EQ(liveElements(), before + 2);
    EXPECT_EQ(copy.texts[0].str(), L"a");
    EXPECT_EQ(copy.texts[1].str(), L"b");
    // The original goes first. The copy must keep its texts, and its own count drops when the
    // block ends.
    tqdbDeleteArray(list);
    EXPECT_EQ(copy.texts[1].str(), L"b");  // the copy owns its own texts
  }
  EXPECT_EQ(liveElements(), before);
}

// ---------------------------------------------------------------------------
// Generated strings

// Builds well-formed strings from random pieces together with the elements they
// must give: codes with any 32-bit number, bracketed texts and literal runs
// (adjacent runs join; a run is a prefix until the first code).
class FormatGenerator {
public:
  // The seed fixes the engine's sequence, so a failure comes back on the next run with the same
  // standard library. The distributions may map that sequence differently in another library.
  explicit FormatGenerator(std::uint32_t seed) : random_(seed) {}

  // Both results are cleared first, so the caller can reuse the same two objects in every round.
  void next(std::wstring& format, std::vector<Element>& expected) {
    format.clear();
    expected.clear();
    std::wstring run;
    bool sawCode = false;
    bool lastWasNumber = false;
    // Turns the literal text gathered so far into one element. Each code calls it before adding
    // its own element and before setting sawCode; after "$" and then %lu2 the run must still count
    // as a prefix. An empty run gives no element, as in the parser.
    auto flush = [&] {
      if (run.empty()) return;
      expected.push_back(sawCode ? suffix(run) : prefix(run));
      run.clear();
    };
    // No pieces at all is possible and gives the empty string with no elements.
    const int pieces = pick(0, 8);
    for (int k = 0; k < pieces; ++k) {
      const int piece = pick(0, 3);
      switch (piece) {
        case 0: {  // literal text
          // At least one character is needed. An empty literal after a number would clear
          // lastWasNumber, and a digit in the next literal could then join the number.
          std::wstring literal = randomText(L"ab %[]|-09\u00e9\u20ac.", 1, 5);
          // Right after a number a digit would lengthen the number, so a blank parts them.
          if (lastWasNumber && literal[0] >= L'0' && literal[0] <= L'9') literal.insert(0, 1, L' ');
          // The format gets every percent sign doubled while the expected run keeps it single:
          // "a%" is written as "a%%".
          for (wchar_t c : literal) format += c == L'%' ? std::wstring(L"%%") : std::wstring(1, c);
          // Added after the blank may have been put in front, so the expected text includes that
          // blank too.
          run += literal;
          break;
        }
        case 1: {  // a number code
          static const struct {
            const wchar_t* name;
            std::int32_t kind;
          } kNumberCodes[] = {{L"lu", Kind::kLinearUnits},        {L"au", Kind::kAngularUnits},
                              {L"pr", Kind::kPrecision},          {L"ct", Kind::kConversion},
                              {L"qf", Kind::kDisplayFlags},       {L"ds", Kind::kDecimalSeparator},
                              {L"th", Kind::kThousandsSeparator}, {L"tc", Kind::kTextCase}};
          // The upper bound is the last index of the table's eight entries and has to follow when
          // one is added or removed.
          const auto& c = kNumberCodes[pick(0, 7)];
          std::int32_t number = randomNumber();
          flush();
          // Written without padding and with a minus sign where needed, so reading it must give
          // the very same number.
          format += L"%" + std::wstring(c.name) + std::to_wstring(number);
          expected.push_back(code(c.kind, number));
          sawCode = true;
          break;
        }
        case 2: {  // a separator text
          // The characters leave out ']', which would end the text early. A percent sign is
          // written once, since brackets know no escape.
          std::wstring inside = randomText(L"., '%[|\u00a0", 0, 3);
          bool decimal = pick(0, 1) == 0;
          flush();
          format += (decimal ? L"%ds[" : L"%th[") + inside + L"]";
          expected.push_back(text(decimal ? Kind::kDecimalSeparator : Kind::kThousandsSeparator, inside));
          sawCode = true;
          break;
        }
        default: {  // prefix and suffix
          // The prefix must not contain '|', because the first one splits the text. The suffix
          // may: "a", "|" and "b|c" are read back as a and b|c.
          std::wstring p = randomText(L"ab %[-", 0, 3);
          std::wstring s = randomText(L"cd %[|-", 0, 3);
          flush();
          format += L"%ps[" + p + L"|" + s + L"]";
          expected.push_back(prefixSuffix(p, s));
          sawCode = true;
          break;
        }
      }
      // Only a number code can be lengthened by a digit after it. Bracketed texts end in ']', so a
      // digit may follow them directly.
      lastWasNumber = piece == 1;
    }
    // Text after the last code has no later code to flush it. Without any code the whole string
    // comes out here as one prefix.
    flush();
  }

  // Both bounds can be drawn, so pick(0, 3) chooses among four values.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Draws from three ranges, because the full 32-bit range alone would hardly ever give a number
  // of one or two digits.
  std::int32_t randomNumber() {
    switch (pick(0, 2)) {
      case 0: return pick(-9, 9);
      case 1: return pick(-100000, 100000);
      default:
        return std::uniform_int_distribution<std::int32_t>(std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max())(random_);
    }
  }

  // The length lies between the two bounds, both included. The alphabet must not be empty, since
  // the last index would then be -1.
  std::wstring randomText(std::wstring_view alphabet, int shortest, int longest) {
    std::wstring out;
    const int length = pick(shortest, longest);
    const int last = static_cast<int>(alphabet.size()) - 1;
    for (int k = 0; k < length; ++k) out += alphabet[static_cast<std::size_t>(pick(0, last))];
    return out;
  }

private:
  std::mt19937 random_;
};

TEST(FormatParserGenerated, WellFormedStringsGiveTheirElements) {
  FormatGenerator generator(20260307);
  std::wstring format;
  std::vector<Element> expected;
  const int before = liveElements();
  for (int round = 0; round < 3000; ++round) {
    generator.next(format, expected);
    Parsed parsed = parse(format.c_str());
    // ASSERT stops at the first bad round and prints its format, instead of reporting thousands of
    // failures with one cause.
    ASSERT_EQ(parsed.status, Status::kOk) << show(format);
    ASSERT_EQ(parsed.elements, expected) << show(format);
  }
  EXPECT_EQ(liveElements(), before);
}

TEST(FormatParserGenerated, AnyStringGivesElementsOnlyWithSuccess) {
  std::mt19937 random(7);
  // The repeated percent sign and the letters of the codes make valid codes likely enough to
  // appear in strings of at most 16 characters.
  const std::wstring alphabet = L"%%%lupsdathrcqf[]|-0123456789 x\u00e9";
  const int before = liveElements();
  int accepted = 0;
  int rejected = 0;
  for (int round = 0; round < 20000; ++round) {
    std::wstring format;
    const int length = std::uniform_int_distribution<int>(0, 16)(random);
    for (int k = 0; k < length; ++k)
      format += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    Parsed parsed = parse(format.c_str());
    ASSERT_GE(parsed.status, Status::kOk) << show(format);
    // The range check leans on the numeric order of the statuses, with kWrongArgument the highest
    // a string can earn.
    ASSERT_LE(parsed.status, Status::kWrongArgument) << show(format);
    if (parsed.status == Status::kOk) {
      ++accepted;
      ASSERT_EQ(parsed.offset, -1);
      for (const Element& e : parsed.elements) {
        ASSERT_LE(e.texts.size(), 2u) << show(format);
        if (e.kind == Kind::kPrefixSuffix) {
          // Both halves must exist even if empty, so that a reader can take texts[0] and texts[1]
          // without a check.
          ASSERT_EQ(e.texts.size(), 2u) << show(format);
        }
      }
      // Parsing is a function of the text alone.
      ASSERT_EQ(parse(format.c_str()).elements, parsed.elements) << show(format);
    } else {
      ++rejected;
      ASSERT_TRUE(parsed.elements.empty()) << show(format);
      // The offset is held within the string before it is used as an index two lines further down.
      // An empty string cannot get here, as it parses successfully.
      ASSERT_GE(parsed.offset, 0) << show(format);
      ASSERT_LT(parsed.offset, static_cast<int>(format.size())) << show(format);
      ASSERT_EQ(format[static_cast<std::size_t>(parsed.offset)], L'%') << show(format);
    }
  }
  // The alphabet gives both outcomes often; a parser that rejected (or accepted)
  // everything would not get here.
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(rejected, 1000);
  // Covers both outcomes: elements given back after success and those dropped on rejection must
  // all be freed.
  EXPECT_EQ(liveElements(), before);
}

}  // namespace
