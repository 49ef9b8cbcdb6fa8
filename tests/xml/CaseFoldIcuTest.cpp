// Our case folding against ICU's, at every code point: the same simple folding
// (one character to one character, default mappings), and names that differ
// only in case compare equal. ICU is used by this test only.
#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <sstream>
#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/CaseFold.h>

namespace {

// The UTF-8 form of a code point between two ASCII letters.
std::string between(char first, char32_t c, char last) {
  std::string out(1, first);
  TqUt::appendUtf8(out, c);
  out += last;
  return out;
}

std::string hex(char32_t c) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
  return out.str();
}

TEST(CaseFoldingAgainstIcu, EveryCodePointFoldsAsIcuFoldsIt) {
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    auto icu = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    char32_t ours = TqUt::foldCase(c);
    if (ours == icu) continue;
    if (++differences <= 20) {
      ADD_FAILURE() << hex(c) << " folds to " << hex(ours) << ", ICU " << U_ICU_VERSION << " (Unicode "
                    << U_UNICODE_VERSION << ") folds it to " << hex(icu);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(CaseFoldingAgainstIcu, EveryCharacterEqualsItsIcuFoldingAndItsCaseForms) {
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // no character of a UTF-8 text
    std::string text = between('a', c, 'z');
    auto forms = {u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT), u_toupper(static_cast<UChar32>(c)),
                  u_tolower(static_cast<UChar32>(c))};
    for (UChar32 form : forms) {
      // Upper and lower forms are case forms only when they fold alike (U+0130, İ, lowers to i but folds to itself).
      if (u_foldCase(form, U_FOLD_CASE_DEFAULT) != u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)) continue;
      std::string other = between('A', static_cast<char32_t>(form), 'Z');
      bool equal = TqUt::equalFolded(text, other) && TqUt::compareFolded(text, other) == 0;
      if (!equal && ++differences <= 20) {
        ADD_FAILURE() << hex(c) << " and " << hex(static_cast<char32_t>(form)) << " compare unequal";
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
