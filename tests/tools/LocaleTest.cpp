// tqfields in its user's locale: names that differ only in letter case beyond
// ASCII (accented Latin, Greek with its final sigma, Cyrillic) are one name
// for categories, field names and format types, whatever locale the
// environment names, and the catalog's words still read in any case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TqfieldsRun.h"

namespace {

const std::string kBase = TQ_SOURCE_ROOT "/tests/tools/data/locale";
const std::string kCatalog = kBase + "/Support/TqFields.fdc";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The program run with only the locale variables given, through env(1), so
// that the test's own environment does not choose for it.
TqfieldsOutcome runIn(const std::vector<std::string>& locale, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"env"};
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_COLLATE", "LC_MESSAGES", "LC_NUMERIC"})
    argv.insert(argv.end(), {"-u", name});
  argv.insert(argv.end(), locale.begin(), locale.end());
  argv.push_back(tool_test::tqfieldsPath());
  argv.insert(argv.end(), args.begin(), args.end());
  return tool_test::runProgram(argv);
}

// Environments that name the classic locale, none, one the system lacks, or a UTF-8 one.
const std::vector<std::vector<std::string>> kEnvironments = {
    {},
    {"LC_ALL=C"},
    {"LANG=POSIX"},
    {"LANG=C", "LC_CTYPE=C"},
    {"LC_ALL=xx_YY.UTF-8"},
    {"LC_ALL=C.UTF-8"},
    {"LANG=C.UTF-8"},
};

std::string shownEnvironment(const std::vector<std::string>& environment) {
  std::string text;
  for (const std::string& e : environment) text += e + " ";
  return text.empty() ? "no locale variables" : text;
}

TEST(Locale, CategoriesListTheFieldsThatNameThemInAnotherCase) {
  for (const std::vector<std::string>& environment : kEnvironments) {
    SCOPED_TRACE(shownEnvironment(environment));
    const TqfieldsOutcome o = runIn(environment, {"show", "--base", kBase});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, "4 fields in 3 categories (4 memberships)")) << o.out;
    struct Member {
      std::string category;  // the category's line as show prints it
      std::string field;     // the line of a field it lists
    };
    const Member members[] = {
        {"  Latin Category  (name Café, id 10, 2 fields)\n", "Latin Field"},      // CAFÉ
        {"  Latin Category  (name Café, id 10, 2 fields)\n", "Kniga Field"},      // café
        {"  Greek Category  (name Σος, id 20, 1 field)\n", "Omega Field"},        // ΣΟΣ
        {"  Cyrillic Category  (name Журнал, id 30, 1 field)\n", "Kniga Field"},  // ЖУРНАЛ
    };
    for (const Member& m : members) {
      const std::size_t at = o.out.find(m.category);
      ASSERT_NE(at, std::string::npos) << m.category << o.out;
      const std::size_t next = o.out.find("  (", at + m.category.size());
      const std::string listed = o.out.substr(at + m.category.size(), next - at - m.category.size());
      EXPECT_TRUE(contains(listed, m.field)) << m.category << listed;
    }
    // The one field in no category is the one that names none.
    const std::size_t loose = o.out.find("  (in no category)\n");
    ASSERT_NE(loose, std::string::npos) << o.out;
    EXPECT_TRUE(contains(o.out.substr(loose, o.out.find("\nData types") - loose), "Second Latin")) << o.out;
  }
}

TEST(Locale, FormatTypesAndCatalogWordsAreFoundInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    std::string said;  // part of standard output
  };
  const Case cases[] = {
      // Data types name their format types in the other case.
      {{"show"}, "  Latin Data         Double/Distance     format type Époque\n"},
      {{"show"}, "  Greek Data         String              format type Σοφός\n"},
      {{"show"}, "  Cyrillic Data      String              format type Журнал\n"},
      {{"formats", "--format-type", "ÉPOQUE"}, "Format type Époque: 1 format"},
      {{"formats", "--format-type", "ΣΟΦΌΣ"}, "Format type Σοφός: 1 format"},
      {{"formats", "--format-type", "σοφόσ"}, "Format type Σοφός: 1 format"},  // a sigma for the final one
      {{"formats", "--format-type", "журнал"}, "Format type Журнал: 1 format"},
      // The words of the word maps, in the catalog (DOUBLE, distance) and on the line.
      {{"formats", "dOUBLE:DISTANCE"}, "Data type Latin Data (Double/Distance)"},
  };
  for (const std::vector<std::string>& environment : kEnvironments) {
    for (const Case& c : cases) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--base", kBase});
      SCOPED_TRACE(shownEnvironment(environment) + args[0] + " " + args[1]);
      const TqfieldsOutcome o = runIn(environment, args);
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_TRUE(contains(o.out, c.said)) << o.out;
    }
  }
  // A word that only looks like a word of the map is none of its words.
  const TqfieldsOutcome lookalike = runIn({}, {"formats", "--base", kBase, "Doublé"});
  EXPECT_EQ(lookalike.status, 2);
  EXPECT_TRUE(contains(lookalike.err, "value type 'Doublé' is neither a number nor a value type word"))
      << lookalike.err;
}

TEST(Locale, LintMatchesNamesAsTheCatalogDoes) {
  for (const std::vector<std::string>& environment : kEnvironments) {
    SCOPED_TRACE(shownEnvironment(environment));
    const TqfieldsOutcome o = runIn(environment, {"lint", kCatalog});
    EXPECT_EQ(o.status, 1) << o.err;
    // No category or format type is missing; the field names CRÈME and Crème are one.
    EXPECT_EQ(o.out, kCatalog +
                         ":23:26: warning: duplicate field name 'CRÈME' (first at line 8, column 26): lookups find "
                         "the first one\n");
  }
}

}  // namespace
