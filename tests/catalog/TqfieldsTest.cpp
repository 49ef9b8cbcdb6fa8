// The catalog commands of tqfields, run as a catalog author runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "../tools/TqfieldsRun.h"
#include "CatalogTestSupport.h"

namespace {

using Outcome = TqfieldsOutcome;

// Every test hands a command line to run() and judges the Outcome that comes back: the exit
// status, standard output and standard error.
class TqfieldsTest : public CatalogTest {
protected:
  static Outcome run(const std::vector<std::string>& args) { return runTqfields(args); }
  // The name is simply appended, so it may climb out of data: the stats test passes
  // "../data/canonical.fdc", which resolves back into the same folder.
  static std::string fixturePath(const std::string& name) { return std::string(TQ_TEST_SOURCE_DIR) + "/data/" + name; }
};

}  // namespace

// Lint answers a catalog without findings with status 0 and no output. Both streams go into the
// failure message, so a new finding shows up in the test log.
TEST_F(TqfieldsTest, LintFindsNothingInTheBundledCatalog) {
  Outcome o = run({"lint", std::string(TQ_SOURCE_ROOT) + "/data/Support/TqFields.fdc"});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_EQ(o.out, "");
}

// Warnings alone are enough for status 1; the fixture holds no error that would stop the load.
TEST_F(TqfieldsTest, LintReportsEveryKindOfFindingWithItsPlace) {
  std::string file = fixturePath("lint.fdc");
  Outcome o = run({"lint", file});
  EXPECT_EQ(o.status, 1);
  // Entries start at line:column because the loop below puts the file path in front. They stand in
  // order of place, by line and then by column, so inserting a line near the top of lint.fdc
  // shifts the numbers of everything after it, including the "first at" places inside the
  // messages.
  const std::vector<std::string> expected = {
      "7:26: warning: category 'Nowhere' named by field 'Date' does not exist: the field is not listed under it",
      "9:14: warning: duplicate field id 1 (first at line 6, column 14): lookups find the first one",
      "9:26: warning: duplicate field name 'date' (first at line 6, column 26): lookups find the first one",
      "9:38: warning: attribute 'evalid' of Field is not read (attribute names are matched with case): did you mean "
      "'evalId'?",
      "9:54: warning: fieldFormatType 'Dates' of field 'date' names no format type",
      "10:7: warning: element 'Category' inside Fields is not read (a Fields list reads Field elements)",
      "12:22: warning: attribute 'resid' of DisplayName is not read (attribute names are matched with case): did you "
      "mean 'resId'?",
      "13:9: warning: a second DisplayName element inside Field is not read: only the first, at line 12, column 9, "
      "counts",
      "14:23: warning: attribute 'Class' of OptionDialog is not read (attribute names are matched with case): did you "
      "mean 'class'?",
      "15:9: warning: element 'FieldCodes' inside Field is not read: did you mean 'FieldCode'?",
      "18:5: warning: a second Fields element inside Torquel is not read: only the first, at line 5, column 5, counts",
      "21:17: warning: duplicate category id 10 (first at line 20, column 17): lookups find the first one",
      "21:28: warning: duplicate category name 'datetime' (first at line 20, column 28): lookups find the first one",
      "26:29: warning: data type word 'Dbl' is not known: the value type is 0",
      "26:44: warning: unit type word 'Lenght' is not known: it adds nothing",
      "26:71: warning: formatType 'NoSuchType' names no format type",
      "30:43: warning: unit format word 'Metric' is not known: it adds nothing",
      "30:68: warning: attribute 'ConversionFactor' of Unit is not read (attribute names are matched with case): did "
      "you mean 'conversionFactor'?",
      "31:13: warning: duplicate unit name 'FT' (first at line 30, column 13): lookups find the first one",
      "35:26: warning: attribute 'Version' of Format is not read (attribute names are matched with case): did you "
      "mean 'version'?",
      "35:84: warning: element 'Other' inside Formats is not read (a Formats list reads Format elements)",
      "37:19: warning: duplicate format type name 'DATE' (first at line 34, column 19): lookups find the first one",
      "39:5: warning: element 'Feilds' inside Torquel is not read: did you mean 'Fields'?",
  };
  std::vector<std::string> lines;
  // Cuts the output at its newlines: "a\nb\n" gives "a" and "b". Text after the last newline is
  // dropped, so a final finding that lacks its newline makes the count below come out one short.
  for (std::size_t start = 0, end; (end = o.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(o.out.substr(start, end - start));
  // This must stop the test on a mismatch, since the loop after it uses the index of a line to
  // reach into expected.
  ASSERT_EQ(lines.size(), expected.size()) << o.out;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], file + ":" + expected[i]);
}

TEST_F(TqfieldsTest, LintGivesTheParseErrorAndItsPlace) {
  std::wstring broken = file("broken.fdc", "<FieldCatalog>\n<Torquel>\n</Fields>\n");
  std::string path = TqUt::toUtf8(broken);
  Outcome o = run({"lint", path});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, path + ":3:3: error: mismatched tag: Torquel opened at line 2, closed by Fields\n");
  // A file that cannot be read at all is no finding, but an error on standard error.
  Outcome missing = run({"lint", folder_.path() + "/missing.fdc"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "tqfields: " + folder_.path() + "/missing.fdc: cannot open the file: No such file or directory\n");
  std::wstring other = file("other.fdc", "<Catalog/>");
  Outcome wrong = run({"lint", TqUt::toUtf8(other)});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out,
            TqUt::toUtf8(other) + ":1:1: error: no FieldCatalog element at the top level: the catalog does not load\n");
}

// Covers values that are easily spoiled on the way to JSON: quotes, backslashes and tabs, UTF-8
// text, the largest 32-bit ids, negative numbers and a factor that comes out as null.
TEST_F(TqfieldsTest, DumpPrintsEveryMemberAsJson) {
  std::string file = fixturePath("dump.fdc");
  Outcome o = run({"dump", "--json", file});
  ASSERT_EQ(o.status, 0) << o.err;
  // The members of a category are positions in the fields list. Field 0 names "One;Two", so both
  // categories list [0], while field 1 names no category and appears in neither. Ids are written
  // unsigned, 4294967295 being 32 set bits, whereas visible and position keep their sign.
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
  // The same members in the same order, with the same values, written as JSON.
  EXPECT_EQ(nlohmann::ordered_json::parse(o.out), nlohmann::ordered_json::parse(expected)) << o.out;
  // The parse above throws on empty output, so back() has a character to return here.
  EXPECT_EQ(o.out.back(), '\n');
  EXPECT_EQ(o.out.find('\n'), o.out.size() - 1);  // one line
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
    // Categories match names in any case beyond ASCII too, as the UTF-8
    // locale that the program falls back to lowers them (the recorded form).
    TqfieldsRun dump{{"dump", "--json", std::string(TQ_SOURCE_ROOT) + "/" + file}};
    dump.environment = {"LC_ALL=C.UTF-8"};
    Outcome o = runTqfields(dump);
    ASSERT_EQ(o.status, 0) << file << ": " << o.err;
    // The records were written with the path as given from the tree's root.
    const std::string root = TQ_SOURCE_ROOT "/";
    std::size_t at = o.out.find(root);
    ASSERT_NE(at, std::string::npos) << file;
    std::string out = o.out.substr(0, at) + o.out.substr(at + root.size());
    EXPECT_TRUE(out == readFixture("dumps/" + recorded)) << file << " dumps otherwise than recorded";
  }
}

TEST_F(TqfieldsTest, DumpOfTheBundledCatalogHasEveryList) {
  Outcome o = run({"dump", "--json", std::string(TQ_SOURCE_ROOT) + "/data/Support/TqFields.fdc"});
  ASSERT_EQ(o.status, 0) << o.err;
  nlohmann::ordered_json dump = nlohmann::ordered_json::parse(o.out);
  std::vector<std::string> keys;
  // ordered_json keeps the members in the order they were written, so the comparison below checks
  // the order of the lists as well as their names.
  for (const auto& [key, value] : dump.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "fields", "categories", "dataTypes", "units", "formatTypes"}));
  // This number follows the bundled catalog: adding or removing a field there means changing it
  // here.
  EXPECT_EQ(dump["fields"].size(), 34u);
  // begin() is the first member as written, so this pins which key opens a field record.
  EXPECT_EQ(dump["fields"][0].begin().key(), "fieldId");
  EXPECT_TRUE(dump["categories"][0]["members"].is_array());
  EXPECT_EQ(dump["formatTypes"][0]["formats"][0].begin().key(), "displayName");
}

TEST_F(TqfieldsTest, AFileThatDoesNotLoadNamesTheFileAndTheCause) {
  std::wstring broken = file("broken.fdc", "<FieldCatalog><Torquel>");
  std::wstring other = file("other.fdc", "<Other/>");
  std::wstring encoding = file("encoding.fdc", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><FieldCatalog/>");
  std::string lol = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    lol += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) lol += "&lol" + std::to_string(i - 1) + ";";
    lol += "\">";
  }
  std::wstring entities = file("entities.fdc", lol + "]><FieldCatalog>&lol9;</FieldCatalog>");
  const std::string fifo = folder_.path() + "/pipe.fdc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = folder_.path() + "/loop.fdc";
  ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
  // Over the parser's limit of 2 GB, without taking the room: a file with a hole.
  const std::string large = TqUt::toUtf8(file("large.fdc", ""));
  ASSERT_EQ(::truncate(large.c_str(), 0x80000000LL), 0);
  struct Case {
    std::string file;
    const char* cause;
    bool libraryMessage;  // the library's message 1001 on standard error
    int status = 1;       // 2: the file itself cannot be read, said before the library is asked
  } cases[] = {
      {TqUt::toUtf8(broken), ":1:24: no element found: Torquel opened at line 1 is not closed", true},
      {TqUt::toUtf8(other), ": not a field catalog: no FieldCatalog element at the top level", false},
      {folder_.path() + "/missing.fdc", ": cannot open the file: No such file or directory", false, 2},
      {loop, ": cannot open the file: Too many levels of symbolic links", false, 2},
      // A pipe is read as standard input is: without a writer, it reads empty.
      {fifo, ":1:1: no element found", false},
      {"/dev/zero", ": cannot read the file: not a plain file or a pipe", false, 2},
      {folder_.path(), ": cannot read the file: it is a folder", false, 2},
      {large, ": file too large", true},
      {TqUt::toUtf8(encoding), ":1:31: unknown encoding", true},
      {TqUt::toUtf8(entities), ":1:767: limit on input amplification factor", true},
  };
  for (const Case& c : cases) {
    for (const char* command : {"dump", "stats"}) {
      SCOPED_TRACE(std::string(command) + " " + c.file);
      std::vector<std::string> args = {command};
      if (std::string(command) == "dump") args.push_back("--json");
      args.push_back(c.file);
      Outcome o = run(args);
      EXPECT_EQ(o.status, c.status);
      EXPECT_EQ(o.out, "");
      EXPECT_NE(o.err.find("tqfields: " + c.file + c.cause), std::string::npos) << o.err;
      // Message 1001 stands for every file that cannot be read as XML, and claims no cause.
      const bool message = o.err.find("could not be read as an XML file") != std::string::npos;
      EXPECT_EQ(message, c.libraryMessage) << o.err;
      EXPECT_EQ(o.err.find("well-formed"), std::string::npos) << o.err;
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
  // The time differs from run to run, so the comparison stops after "load time: " and the next
  // check looks only for the unit.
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
  EXPECT_EQ(missing.status, 2);                                                    // the catalog file itself is missing
  EXPECT_NE(missing.err.find("was not found"), std::string::npos) << missing.err;  // message 1002
  EXPECT_NE(missing.err.find("/nowhere/Support/TqFields.fdc"), std::string::npos) << missing.err;
}

TEST_F(TqfieldsTest, EachCommandHasHelp) {
  for (const char* command : {"show", "dump", "lint", "stats"}) {
    Outcome o = run({command, "--help"});
    EXPECT_EQ(o.status, 0) << command;
    // rfind with position 0 can match only at the very start, so this asks whether the help begins
    // with the command's own usage line.
    EXPECT_EQ(o.out.rfind(std::string("Usage: tqfields [--base DIR] ") + command, 0), 0u) << o.out;
  }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCapped = false;  // the sanitizers' shadow takes more address space than any cap
#else
constexpr bool kAddressSpaceCapped = true;
#endif

// A catalog of `fields` fields that all differ, in 200 categories.
std::string variedCatalog(int fields) {
  std::string xml = "<?xml version=\"1.0\"?>\n<FieldCatalog><Torquel><Fields>\n";
  for (int i = 0; i < fields; ++i) {
    const std::string n = std::to_string(i);
    xml += "<Field fieldId=\"" + n + "\" name=\"Field" + n + "\" evalId=\"Ev" + std::to_string(i % 89) +
           "\"><DisplayName>Shown " + n + "</DisplayName><FieldCode>\\TqText \"" + n +
           "\"</FieldCode><FieldCategories>C" + std::to_string(i % 200) + ";C" + std::to_string(i % 7) +
           "</FieldCategories></Field>\n";
  }
  xml += "</Fields><Categories>\n";
  for (int c = 0; c < 200; ++c)
    xml += "<Category catId=\"" + std::to_string(c) + "\" name=\"C" + std::to_string(c) + "\"/>\n";
  return xml + "</Categories></Torquel></FieldCatalog>\n";
}

}  // namespace

// With its address space capped so that a load runs out of memory at one point
// or another (the parse, the records, the categories and indexes), tqfields
// names the cause as out of memory every time: never a file that cannot be
// read, never a file that is no catalog.
TEST_F(TqfieldsTest, ALoadThatRunsOutOfMemoryIsNamedOutOfMemoryUnderAnAddressSpaceCap) {
  if (!kAddressSpaceCapped) GTEST_SKIP() << "no address space cap under the sanitizers";
  constexpr int kFields = 60000;
  const std::string path = TqUt::toUtf8(file("large.fdc", variedCatalog(kFields)));
  const std::string small = fixturePath("canonical.fdc");
  auto statsUnder = [](const std::string& catalog, long long cap) {
    tool_test::RunOptions options;
    options.addressSpaceLimit = cap;
    return tool_test::runProgram({tool_test::tqfieldsPath(), "stats", catalog}, options);
  };
  // The least address space in which the program loads a small catalog, to 4 MB.
  constexpr long long kStep = 4LL << 20;
  long long base = kStep;
  while (statsUnder(small, base).status != 0) {
    base += kStep;
    ASSERT_LT(base, 4LL << 30) << "the program never started";
  }
  // From there up in steps until the large catalog loads: every run in between fails as out of memory.
  int outOfMemory = 0;
  for (long long cap = base;; cap += kStep) {
    SCOPED_TRACE("address space of " + std::to_string(cap >> 20) + " MB");
    tool_test::RunResult run = statsUnder(path, cap);
    if (run.status == 0) {
      EXPECT_NE(run.out.find("fields: " + std::to_string(kFields) + "\n"), std::string::npos) << run.out;
      break;
    }
    ++outOfMemory;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not a field catalog"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("could not be read"), std::string::npos) << run.err;  // message 1001
    ASSERT_LT(cap, base + (1LL << 30)) << "the catalog never loaded";
  }
  EXPECT_GT(outOfMemory, 3) << "the caps fell at more than one point of the load";
}
