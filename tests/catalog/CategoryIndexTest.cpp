// Categorising a whole catalog through its index answers exactly what the walk
// over the categories in file order answers, case-insensitive collation
// included, in every locale the machine offers.
#include <gtest/gtest.h>

#include <locale>
#include <random>
#include <string>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/StringUtil.h>
#include "CatalogTestSupport.h"
#include "catalog/CategoryIndex.h"

namespace {

// Pieces of names: letters in several cases and scripts, blanks of several
// kinds, quotes and the delimiters themselves.
const std::vector<std::wstring> kPieces = {
    L"a",      L"A",      L"b", L"B", L"x",  L"\u00E9", L"\u00C9", L"\u00DF", L"\u1E9E", L"\u03C3", L"\u03A3",
    L"\u03C2", L"\u212A", L"k", L" ", L"\t", L"\u00A0", L"\u2003", L"\"",     L"-",      L"1",
};

// The length is drawn from 0 to maxPieces inclusive, so empty names occur. Each piece is a single
// character, which makes maxPieces the longest length in characters too.
std::wstring randomName(std::mt19937& random, std::size_t maxPieces) {
  std::uniform_int_distribution<std::size_t> length(0, maxPieces);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::wstring name;
  for (std::size_t n = length(random); n > 0; --n) name += kPieces[piece(random)];
  return name;
}

class CategoryIndexTest : public CatalogTest {};

}  // namespace

TEST_F(CategoryIndexTest, TheInPlaceSplitCutsAsTheHostsSplitter) {
  std::mt19937 random(20260101);
  for (const std::locale& locale : localesToTry()) {
    GlobalLocale scope(locale);
    // Taken once the scope is in place, so that the facet belongs to the locale under test. The
    // reference outlives the temporary locale because the global locale still holds the same
    // facet.
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(std::locale());
    for (int round = 0; round < 4000; ++round) {
      std::wstring text = randomName(random, 6);
      // The divisors 3, 5, 7, 11 and 13 share no factor, so the decorations also combine, in this
      // order: round 105 gets a comma, then semicolons and a further name, then quotes around it
      // all. Round 0 gets all five.
      if (round % 3 == 0) text += L",";
      if (round % 5 == 0) text = L";" + text + L";" + randomName(random, 3);
      if (round % 7 == 0) text = L"\"" + text + L"\"";
      // A null character ends the text for the host's splitter; the in-place
      // split is handed the whole string and stops there too.
      if (round % 11 == 0) text += std::wstring(1, L'\0') + L"," + randomName(random, 3);
      // With the null in front, c_str() reads as an empty text, so both splits must give what they
      // give for one, whatever follows.
      if (round % 13 == 0) text.insert(0, 1, L'\0');
      CStdContainer<CStdStr> expected;
      TqUt::ParseDelimitedString(text.c_str(), L",;", expected, 15);
      std::vector<std::wstring> actual;
      TqCatalogIndex::forEachCategoryName(text, ctype, [&](std::wstring_view piece) { actual.emplace_back(piece); });
      std::vector<std::wstring> wanted;
      for (const CStdStr& piece : expected) wanted.push_back(piece.str());
      ASSERT_EQ(actual, wanted) << "locale " << locale.name() << ", text " << TqUt::toUtf8(text);
    }
  }
}

TEST_F(CategoryIndexTest, TheIndexFindsTheFirstCategoryThatCollatesEqual) {
  std::mt19937 random(7);
  for (const std::locale& locale : localesToTry()) {
    GlobalLocale scope(locale);
    for (int round = 0; round < 50; ++round) {
      CTqFdUiFieldCatalog::CategoryList categories;
      for (int i = 0; i < 40; ++i) {
        auto category = std::make_unique<CTqFdUiFieldCategory>();
        // At most three pieces, and an empty name one time in four on average: among forty
        // categories several usually collate equal, so it matters which is first.
        category->name = CStdStr(randomName(random, 3));
        categories.push_back(std::move(category));
      }
      TqCatalogIndex::CategoryIndex index(categories);
      // Even probes take the name of category probe % 40, odd ones a random name. Probe 42 asks
      // for category 2 as written, probe 44 for category 4 in upper case, 44 being a multiple of
      // 4.
      for (int probe = 0; probe < 200; ++probe) {
        // Probe with the categories' own names in other cases as well as with strangers.
        std::wstring name =
            probe % 2 ? randomName(random, 3) : categories[static_cast<std::size_t>(probe) % 40]->name.str();
        if (probe % 4 == 0) name = CStdStr(name).MakeUpper().str();
        // Stays null when no name collates equal, so misses are compared too. Comparing pointers
        // tells the first of two equal names from the second.
        CTqFdUiFieldCategory* linear = nullptr;
        for (const auto& category : categories) {
          if (category->name.CollateNoCase(name.c_str()) == 0) {
            linear = category.get();
            break;
          }
        }
        ASSERT_EQ(index.find(name), linear) << "locale " << locale.name() << ", name " << TqUt::toUtf8(name);
        ASSERT_EQ(index.find(name), linear) << "asked twice";
      }
    }
  }
}

TEST_F(CategoryIndexTest, ACategorisedCatalogHasTheMembersOfTheWalkInFileOrder) {
  std::mt19937 random(42);
  for (const std::locale& locale : localesToTry()) {
    GlobalLocale scope(locale);
    for (int round = 0; round < 10; ++round) {
      std::vector<std::wstring> names;
      for (int i = 0; i < 30; ++i) names.push_back(randomName(random, 2));
      std::string fields = "<Fields>";
      std::vector<std::wstring> fieldCategories;
      for (int f = 0; f < 120; ++f) {
        std::wstring text;
        std::uniform_int_distribution<int> count(0, 4), which(0, 29), delimiter(0, 2);
        for (int n = count(random); n > 0; --n) {
          std::wstring name = names[static_cast<std::size_t>(which(random))];
          // n counts down, so of three names (n = 3, 2, 1) the first and the last go into the text
          // in upper case.
          if (n % 2) name = CStdStr(name).MakeUpper().str();
          text += name + (delimiter(random) == 0 ? L";" : delimiter(random) == 1 ? L", " : L",");
        }
        fieldCategories.push_back(text);
        fields += "<Field fieldId=\"" + std::to_string(f) + "\"><FieldCategories>" + xmlEscaped(text) +
                  "</FieldCategories></Field>";
      }
      fields += "</Fields><Categories>";
      // Written in the order of names, so that category c of the catalog bears names[c] and
      // expected[c] is its list.
      for (std::size_t c = 0; c < names.size(); ++c)
        fields += "<Category catId=\"" + std::to_string(c) + "\" name=\"" + xmlEscaped(names[c]) + "\"/>";
      fields += "</Categories>";
      CTqFdUiFieldCatalog catalog;
      std::wstring path = file("random.fdc", catalogXml(fields));
      ASSERT_TRUE(catalog.Load(path.c_str()));
      ASSERT_EQ(catalog.GetCategoryCount(), 30);

      // The walk: each field, each of its names, the first category that collates equal.
      std::vector<std::vector<unsigned>> expected(names.size());
      // The walk reads the text back from the loaded record, so whatever the load does to it
      // reaches both sides alike.
      for (int f = 0; f < catalog.GetFieldCount(); ++f) {
        CTqFdUiField* field = catalog.GetFieldAt(f);
        CStdContainer<CStdStr> pieces;
        TqUt::ParseDelimitedString(field->fieldCategories, L",;", pieces, 15);
        for (const CStdStr& piece : pieces) {
          for (int c = 0; c < catalog.GetCategoryCount(); ++c) {
            if (catalog.GetCategoryAt(c)->name.CollateNoCase(piece) != 0) continue;
            auto& members = expected[static_cast<std::size_t>(c)];
            // A field that names one category twice, or in two cases, is a member once.
            if (std::find(members.begin(), members.end(), field->fieldId) == members.end())
              members.push_back(field->fieldId);
            // Stopping here leaves a later category with an equal name without the field.
            break;
          }
        }
      }
      for (int c = 0; c < catalog.GetCategoryCount(); ++c) {
        std::vector<unsigned> actual;
        // No Categorize call comes before this: Load has filled the lists itself. Comparing
        // vectors checks the order as well as the membership.
        for (CTqFdUiField* member : catalog.GetCategoryAt(c)->fields) actual.push_back(member->fieldId);
        ASSERT_EQ(actual, expected[static_cast<std::size_t>(c)])
            << "locale " << locale.name() << ", category " << TqUt::toUtf8(names[static_cast<std::size_t>(c)]);
      }
    }
  }
}
