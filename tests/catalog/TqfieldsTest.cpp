// The catalog commands of tqfields, run as a catalog author runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CatalogTestSupport.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class TqfieldsTest : public CatalogTest {
protected:
  // Runs tqfields with the arguments (each quoted for the shell) and collects
  // what it says; in `folder` when one is given.
  Outcome run(const std::vector<std::string>& args, const std::string& folder = "") {
    std::string errPath = folder_.path() + "/stderr.txt";
    std::string command = folder.empty() ? std::string() : "cd '" + folder + "' && ";
    command += "'" TQ_BUILD_BIN_DIR "/tqfields'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " 2>'" + errPath + "'";
    Outcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, n);
    int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::FILE* err = std::fopen(errPath.c_str(), "rb");
    if (err) {
      while ((n = std::fread(buffer, 1, sizeof buffer, err)) > 0) outcome.err.append(buffer, n);
      std::fclose(err);
    }
    return outcome;
  }
  static std::string fixturePath(const std::string& name) { return std::string(TQ_TEST_SOURCE_DIR) + "/data/" + name; }
};

}  // namespace

TEST_F(TqfieldsTest, LintFindsNothingInTheBundledCatalog) {
  Outcome o = run({"lint", std::string(TQ_SOURCE_ROOT) + "/data/Support/TqFields.fdc"});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(TqfieldsTest, LintReportsEveryKindOfFindingWithItsLine) {
  std::string file = fixturePath("lint.fdc");
  Outcome o = run({"lint", file});
  EXPECT_EQ(o.status, 1);
  const std::vector<std::string> expected = {
      ":7: category 'Nowhere' named by field 'Date' does not exist",
      ":9: attribute 'evalid' of Field is not read (attribute names are matched with case): did you mean 'evalId'?",
      ":9: duplicate field id 1 (first at line 6)",
      ":9: duplicate field name 'date' (first at line 6)",
      ":9: fieldFormatType 'Dates' of field 'date' names no format type",
      ":10: element 'Category' inside Fields is not read",
      ":12: attribute 'resid' of DisplayName is not read",
      ":13: a second DisplayName element inside Field is not read",
      ":14: attribute 'Class' of OptionDialog is not read",
      ":15: element 'FieldCodes' inside Field is not read",
      ":18: a second Fields element inside Torquel is not read",
      ":21: duplicate category id 10 (first at line 20)",
      ":21: duplicate category name 'datetime'",
      ":26: data type word 'Dbl' is not known",
      ":26: unit type word 'Lenght' is not known",
      ":26: formatType 'NoSuchType' names no format type",
      ":30: attribute 'ConversionFactor' of Unit is not read",
      ":30: unit format word 'Metric' is not known",
      ":31: duplicate unit name 'FT' (first at line 30)",
      ":35: element 'Other' inside Formats is not read",
      ":35: attribute 'Version' of Format is not read",
      ":37: duplicate format type name 'DATE' (first at line 34)",
      ":39: element 'Feilds' inside Torquel is not read",
  };
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = o.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(o.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), expected.size()) << o.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(file + ":", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i] << "\nexpected: " << expected[i];
  }
}

TEST_F(TqfieldsTest, LintGivesTheParseErrorAndItsLine) {
  std::wstring broken = file("broken.fdc", "<FieldCatalog>\n<Torquel>\n</Fields>\n");
  std::string path = TqUt::toUtf8(broken);
  Outcome o = run({"lint", path});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            path + ":3: mismatched tag: Torquel opened at line 2, closed by Fields: the catalog does not load\n");
  Outcome missing = run({"lint", folder_.path() + "/missing.fdc"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("missing.fdc: No such file or directory"), std::string::npos) << missing.out;
  std::wstring other = file("other.fdc", "<Catalog/>");
  Outcome wrong = run({"lint", TqUt::toUtf8(other)});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find(":1: no FieldCatalog element at the top level"), std::string::npos) << wrong.out;
}

TEST_F(TqfieldsTest, DumpPrintsEveryMemberAsJson) {
  std::string file = fixturePath("dump.fdc");
  Outcome o = run({"dump", "--json", file});
  ASSERT_EQ(o.status, 0) << o.err;
  std::string expected =
      "{\"path\": \"" + file +
      "\", \"fields\": [{\"fieldId\": 4294967295, \"evalId\": \"TqText\", \"name\": \"Quote "
      "\\\"back\\\\slash\\\"\\ttab\", "
      "\"fieldType\": 2, \"displayName\": \"Caf\xC3\xA9 \xE2\x82\xAC\", \"fieldCode\": \"\\\\TqText \\\"own\\\"\", "
      "\"fieldFormatType\": \"\", \"fieldFormat\": \"\", \"fieldCategories\": \"One;Two\", \"optionDialogClass\": "
      "\"Dlg\", \"evalOption\": 0, \"visible\": 0}, {\"fieldId\": 0, \"evalId\": \"\", \"name\": \"\", \"fieldType\": "
      "1, \"displayName\": \"\", \"fieldCode\": \"\", \"fieldFormatType\": \"\", \"fieldFormat\": \"\", "
      "\"fieldCategories\": \"\", \"optionDialogClass\": \"\", \"evalOption\": 63, \"visible\": -1}], "
      "\"categories\": [{\"catId\": 4294967295, \"name\": \"Two\", \"displayName\": \"\", \"visible\": -1, "
      "\"members\": [0]}, {\"catId\": 1, \"name\": \"One\", \"displayName\": \"\", \"visible\": 1, \"members\": "
      "[0]}], \"dataTypes\": [{\"name\": \"Area\", \"displayName\": \"\", \"valueType\": 2, \"unitType\": 4, "
      "\"formatType\": \"Area\", \"format\": \"%lu2\"}], \"units\": [{\"name\": \"half\", \"displayName\": "
      "\"Half\", \"position\": 3, \"unitType\": 0, \"unitFormat\": 130, \"conversionFactor\": 0.5}, {\"name\": "
      "\"odd\", \"displayName\": \"\", \"position\": -2, \"unitType\": 0, \"unitFormat\": 0, \"conversionFactor\": "
      "null}], \"formatTypes\": [{\"name\": \"Area\", \"helpText\": \"Areas.\", \"formats\": [{\"displayName\": "
      "\"%lu2\", \"formatString\": \"%lu2\", \"version\": \"2\"}]}]}\n";
  EXPECT_EQ(o.out, expected);
}

// The dumps of the bundled catalog, the test catalogs and a generated one that
// plays every game the loader must get right (tests/catalog/dump_identity.py
// wrote it), byte for byte as recorded in data/dumps when the loader took its
// present form: how the records are read may change, what they hold may not.
TEST_F(TqfieldsTest, DumpsAreByteForByteAsRecorded) {
  const char* files[] = {
      "data/Support/TqFields.fdc",
      "tests/catalog/data/canonical.fdc",
      "tests/catalog/data/dump.fdc",
      "tests/catalog/data/lint.fdc",
      "tests/catalog/data/generated.fdc",
      "tests/formats/data/lint-formats.fdc",
      "tests/formats/data/base/Support/TqFields.fdc",
  };
  for (const std::string file : files) {
    std::string recorded = file.substr(0, file.size() - 4) + ".json";
    for (char& c : recorded)
      if (c == '/') c = '_';
    Outcome o = run({"dump", "--json", file}, TQ_SOURCE_ROOT);
    ASSERT_EQ(o.status, 0) << file << ": " << o.err;
    EXPECT_TRUE(o.out == readFixture("dumps/" + recorded)) << file << " dumps otherwise than recorded";
  }
}

TEST_F(TqfieldsTest, DumpOfTheBundledCatalogHasEveryList) {
  Outcome o = run({"dump", "--json", std::string(TQ_SOURCE_ROOT) + "/data/Support/TqFields.fdc"});
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* key : {"\"path\": ", "\"fields\": [{\"fieldId\": ", "\"categories\": [{\"catId\": ",
                          "\"dataTypes\": [{\"name\": ", "\"units\": [{\"name\": ", "\"formatTypes\": [{\"name\": ",
                          "\"members\": [", "\"formats\": [{\"displayName\": "})
    EXPECT_NE(o.out.find(key), std::string::npos) << key;
  EXPECT_EQ(o.out.front(), '{');
  EXPECT_EQ(o.out.substr(o.out.size() - 2), "}\n");
}

TEST_F(TqfieldsTest, AFileThatDoesNotLoadNamesTheFileAndTheReason) {
  std::wstring broken = file("broken.fdc", "<FieldCatalog><Torquel>");
  std::wstring other = file("other.fdc", "<Other/>");
  struct Case {
    std::string file;
    const char* reason;
    bool libraryMessage;  // the library's message 1001 on standard error
  } cases[] = {
      {TqUt::toUtf8(broken), ":1: no element found", true},
      {TqUt::toUtf8(other), ": not a field catalog: no FieldCatalog element at the top level", false},
      {folder_.path() + "/missing.fdc", ": no such file or folder", false},
  };
  for (const Case& c : cases) {
    for (const char* command : {"dump", "stats"}) {
      std::vector<std::string> args = {command};
      if (std::string(command) == "dump") args.push_back("--json");
      args.push_back(c.file);
      Outcome o = run(args);
      EXPECT_EQ(o.status, 1) << command << " " << c.file;
      EXPECT_EQ(o.out, "") << command << " " << c.file;
      EXPECT_NE(o.err.find(c.file + c.reason), std::string::npos) << command << ": " << o.err;
      EXPECT_EQ(o.err.find("could not be read") != std::string::npos, c.libraryMessage) << command << ": " << o.err;
    }
  }
  Outcome usage = run({"dump", "FILE"});
  EXPECT_EQ(usage.status, 2);
}

TEST_F(TqfieldsTest, StatsCountsTheRecords) {
  Outcome o = run({"stats", fixturePath("../data/canonical.fdc")});
  ASSERT_EQ(o.status, 0) << o.err;
  std::string expected =
      "fields: 6\ncategories: 5\ncategory memberships: 7\ndata types: 4\nunits: 2\nformat types: 5\nformats: 6\n"
      "load time: ";
  EXPECT_EQ(o.out.substr(0, expected.size()), expected);
  EXPECT_NE(o.out.find(" ms\n"), std::string::npos);
}

TEST_F(TqfieldsTest, ShowLoadsTheCatalogOfTheBaseFolderAsAHostDoes) {
  folder_.write("base/Support/TqFields.fdc", readFixture("canonical.fdc"));
  Outcome o = run({"--base", folder_.path() + "/base", "show"});
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* text :
       {"6 fields in 5 categories (7 memberships), 4 data types, 2 units, 5 format types",
        "Date & Time  (name DateTime, id 10, 1 field)", "Linked Data  (name Linked, id -1, 2 fields)",
        "(in no category)", "Loose", "format type LUnits", "%lu4", "SQ. FT."})
    EXPECT_NE(o.out.find(text), std::string::npos) << text << "\n" << o.out;
  Outcome missing = run({"--base", folder_.path() + "/nowhere", "show"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("was not found"), std::string::npos) << missing.err;  // message 1002
  EXPECT_NE(missing.err.find("/nowhere/Support/TqFields.fdc"), std::string::npos) << missing.err;
}

TEST_F(TqfieldsTest, EachCommandHasHelp) {
  for (const char* command : {"show", "dump", "lint", "stats"}) {
    Outcome o = run({command, "--help"});
    EXPECT_EQ(o.status, 0) << command;
    EXPECT_EQ(o.out.rfind(std::string("usage: tqfields [--base DIR] ") + command, 0), 0u) << o.out;
  }
}
