// The data type, format and unit commands of tqfields and the format string
// findings of its lint, run as a user runs them, on the bundled catalog and on
// the fixture base folder.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "../tools/TqfieldsRun.h"

namespace {

using Outcome = TqfieldsOutcome;

// Today's local date in the form yyyy-MM-dd.
std::string today() {
  // Local time, not UTC, because the date it is compared with is expected to be the user's local
  // one. localtime_r fills the caller's own struct, so no static buffer is shared.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The result takes 10 characters and a terminator, for example 2024-03-07 with month and day
  // padded to two digits, so the 32 bytes suffice.
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Each test passes an argument list to runTqfields and checks the three things it gives back: exit
// status, standard output and standard error. The tests choose their catalog by calling run, which
// adds nothing, or runOnFixture, which adds a base folder.
class FormatCommandsTest : public ::testing::Test {
protected:
  static Outcome run(const std::vector<std::string>& args) { return runTqfields(args); }
  // Runs a command on the fixture base folder.
  static Outcome runOnFixture(std::vector<std::string> args) {
    // The option and its folder go in front of the command word, where the usage text puts them:
    // {"units"} becomes {"--base", ".../data/base", "units"}. The arguments are taken by value, so
    // the insertion never changes a test's case table.
    args.insert(args.begin(), {"--base", std::string(TQ_TEST_SOURCE_DIR) + "/data/base"});
    return run(args);
  }

  TempFolder folder_;
};

}  // namespace

// ---------------------------------------------------------------------------
// formats

TEST_F(FormatCommandsTest, FormatsOfADataTypeOnTheBundledCatalog) {
  Outcome o = run({"formats", "Double:Distance"});
  ASSERT_EQ(o.status, 0) << o.err;
  // The whole output is compared, so the padding that lines up the format strings in one column is
  // part of the expectation, as are the count in the heading and the final newline.
  EXPECT_EQ(o.out,
            "Data type Distance (Double/Distance): format type LUnits, 5 formats\n"
            "  Scientific                           %lu1\n"
            "  Decimal                              %lu2\n"
            "  Engineering                          %lu3\n"
            "  Architectural                        %lu4\n"
            "  Fractional                           %lu5\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(FormatCommandsTest, DateFormatsShowTodaysDate) {
  // The program reads the system's clock: today is taken before and after the
  // run, so that a run across midnight still matches one of them.
  const std::string before = today();
  Outcome o = run({"formats", "Date"});
  const std::string after = today();
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<std::string> lines = linesOf(o.out);
  // One heading and 15 formats. The size is asserted, not just expected, because lines[0] is read
  // next.
  ASSERT_EQ(lines.size(), 16u) << o.out;
  EXPECT_EQ(lines[0], "Data type Date (Date): format type Date, 15 formats");
  const std::string isoLine = "yyyy-MM-dd";
  bool found = false;
  for (const std::string& line : lines) {
    // Finds the line whose format string, at its end, is yyyy-MM-dd. The length test has to come
    // first: for a shorter line the unsigned subtraction would wrap round to a huge position and
    // compare would throw std::out_of_range.
    if (line.size() < isoLine.size() || line.compare(line.size() - isoLine.size(), isoLine.size(), isoLine) != 0)
      continue;
    found = true;
    // Skips the two blanks of indentation and takes the 10 characters of the shown date. The line
    // is known to hold at least 10 characters here, so position 2 is within it.
    std::string shown = line.substr(2, 10);
    EXPECT_TRUE(shown == before || shown == after) << line;
  }
  // Without this check the test would pass when no line ended in the format, since the loop would
  // then have compared nothing.
  EXPECT_TRUE(found) << o.out;
}

TEST_F(FormatCommandsTest, FormatsByFormatTypeNameAndByDataTypeOnTheFixture) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Requests whose data type or format type exists end with status 0 even if they list no formats.
  // The heading gives the catalog's spelling (lunits prints as LUnits) and, after a fallback, also
  // the type asked for. Numbers work in place of words, hexadecimal too: 2:0x10 is value type 2,
  // Double, with unit type 16, Currency; the fixture has no such pair, so Real answers.
  const Case cases[] = {
      {{"formats", "--format-type", "lunits"},
       "Format type LUnits: 4 formats\n"
       "  Scientific                           %lu1\n"
       "  Decimal                              %lu2  (version 2)\n"
       "  Engineering                          %lu3\n"
       "  Architectural                        %lu4\n"},
      {{"formats", "--format-type", "Empty"}, "Format type Empty: 0 formats\n  (no formats)\n"},
      // The last generic data type of the value type, and a format type outside "Date": no date shown.
      {{"formats", "Date:Area"},
       "Data type Time (Date, for Date/Area): format type Time, 1 format\n"
       "  h:mm tt                              h:mm tt\n"},
      {{"formats", "2:0x10"},
       "Data type Real (Double, for Double/Currency): format type LUnits, 4 formats\n"
       "  Scientific                           %lu1\n"
       "  Decimal                              %lu2  (version 2)\n"
       "  Engineering                          %lu3\n"
       "  Architectural                        %lu4\n"},
      {{"formats", "Long"}, "Data type Integer (Long): no format type, no formats\n"},
      {{"formats", "double:volume"},
       "Data type Volume (Double/Volume): format type NoSuchType, which the catalog does not define: no formats\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Outcome o = runOnFixture(c.args);
    EXPECT_EQ(o.status, 0) << o.err;
    // A failed expectation does not leave the loop, so one run reports every row that differs; the
    // trace names the row by its last argument.
    EXPECT_EQ(o.out, c.out);
  }
}

TEST_F(FormatCommandsTest, FormatsThatFindNothingOrAreAskedWronglySaySo) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of standard error
  };
  // Status 1 means that the request was understood but the catalog has no such entry; status 2
  // means that the request itself could not be read. A format type name is not trimmed, so "LUnits
  // " with its blank finds nothing. "Distance" alone fails because the first word must be a value
  // type, and it is a unit type.
  const Case cases[] = {
      {{"formats", "Point"}, 1, "the catalog has no data type for Point"},
      {{"formats", "--format-type", "LUnits "}, 1, "the catalog has no format type 'LUnits '"},
      {{"formats", "Distance"}, 2, "value type 'Distance' is neither a number nor a value type word"},
      {{"formats", "Double:Lenght"}, 2, "unit type 'Lenght' is neither a number nor a unit type word"},
      {{"formats", "Double:"}, 2, "no unit type after ':'"},
      {{"formats", ":Distance"}, 2, "no value type"},
      {{"formats", "99999999999"}, 2, "neither a number nor a value type word"},
      {{"formats"}, 2, "give a data type, or a format type with --format-type"},
      {{"formats", "--format-type"}, 2, "Usage: tqfields [--base DIR] formats"},
      {{"formats", "Double", "Long"}, 2, "Usage: tqfields [--base DIR] formats"},
  };
  for (const Case& c : cases) {
    // The row that holds only "formats" has no second argument, so the trace falls back to the
    // command word there.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    Outcome o = runOnFixture(c.args);
    EXPECT_EQ(o.status, c.status) << o.out;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    // Failures must leave standard output empty, so that a caller reading it never takes a message
    // for a result.
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(FormatCommandsTest, AMissingCatalogIsReported) {
  // Nothing here creates "nowhere" inside the test's temporary folder, so the catalog path below
  // it cannot exist.
  Outcome o = run({"--base", folder_.path() + "/nowhere", "units"});
  EXPECT_EQ(o.status, 2);  // the catalog file itself cannot be read
  // The match starts at "nowhere" because the part of the path before it belongs to the temporary
  // folder and is not fixed.
  EXPECT_NE(o.err.find("nowhere/Support/TqFields.fdc: cannot open the file: No such file or directory"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.out, "");
}

// ---------------------------------------------------------------------------
// precisions

TEST_F(FormatCommandsTest, PrecisionsOfADataTypeAndFormat) {
  Outcome o = run({"precisions", "Double:Angle", "%au4"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<std::string> lines = linesOf(o.out);
  ASSERT_EQ(lines.size(), 10u) << o.out;
  EXPECT_EQ(lines[0],
            "Data type Angle (Double/Angle), format type AUnits, format %au4: precision format type AUPrecSurveyor, "
            "9 formats");
  // The heading announces 9 formats, so the list runs from %pr0 in lines[1] to %pr8 in lines[9];
  // only its two ends are compared.
  EXPECT_EQ(lines[1], "  N 0d E                               %pr0");
  EXPECT_EQ(lines[9], "  N 0d00'00.000000\" E                  %pr8");

  // The units mode in the format string picks the list: mode 4 of %lu leads to
  // LUPrecArchitectural, as mode 4 of %au led to AUPrecSurveyor above.
  Outcome fixture = runOnFixture({"precisions", "Double:Distance", "%lu4"});
  ASSERT_EQ(fixture.status, 0) << fixture.err;
  EXPECT_EQ(fixture.out,
            "Data type Distance (Double/Distance), format type LUnits, format %lu4: precision format type "
            "LUPrecArchitectural, 3 formats\n"
            "  0'-0\"                                %pr0\n"
            "  0'-0 1/2\"                            %pr1\n"
            "  0'-0 1/4\"                            %pr2\n");
}

TEST_F(FormatCommandsTest, NoPrecisionsAreExplained) {
  struct Case {
    std::string dataType;
    std::string format;
    std::string why;
  };
  // Each row breaks the way from data type and format string to a precision list at a different
  // point. Note the difference between the first two: linear mode 3 has a precision format type
  // name that the fixture catalog lacks, while angular mode 5 has no such name at all. For Long,
  // String and Point the data type is the reason given, although %lu2 is a usable format string.
  const Case cases[] = {
      {"Double:Distance", "%lu3",
       "precision format type LUPrecEngineering (linear units mode 3) is not in the catalog"},
      {"Double:Angle", "%au5", "angular units mode 5 of '%au5' has no precision format type"},
      {"Double", "%pr2", "format string '%pr2' has no units mode"},
      {"Double", "%lu", "format string '%lu' does not parse: code without its number or text"},
      {"Long", "%lu2", "data type Integer (Long) has no format type"},
      {"String", "%lu2", "data type Text (String): its format type Empty is not a numeric format type"},
      {"Point", "%lu2", "the catalog has no data type for Point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataType + " " + c.format);
    Outcome o = runOnFixture({"precisions", c.dataType, c.format});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    // The message is compared in full, which also fixes its prefix and shows that nothing else is
    // written to standard error.
    EXPECT_EQ(o.err, "tqfields precisions: no precision formats: " + c.why + "\n");
  }
  // Leaving out the format is a usage error with status 2, unlike the unsuccessful lookups above
  // with status 1.
  Outcome usage = runOnFixture({"precisions", "Double"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("Usage: tqfields [--base DIR] precisions [--json] VALUETYPE[:UNITTYPE] FORMAT"),
            std::string::npos)
      << usage.err;
}

// ---------------------------------------------------------------------------
// units and unit-type

TEST_F(FormatCommandsTest, UnitsListsTheUnitList) {
  Outcome o = runOnFixture({"units"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<std::string> lines = linesOf(o.out);
  // Six units take six lines; the other two are the count and one more line. The entries checked
  // below start at index 2.
  ASSERT_EQ(lines.size(), 8u) << o.out;
  EXPECT_EQ(lines[0], "6 units");
  EXPECT_EQ(lines[2], "  ft        Feet             Distance     3        12                 Feet,Decimal");
  EXPECT_EQ(lines[3], "  SQ. FT.   Square feet      Area         3        144                Feet");
  // Only the start of this row is compared: the indentation, the quoted name and the padding after
  // it.
  EXPECT_EQ(lines[5].substr(0, 12), "  ' m '     ");  // blanks around a name are shown
  EXPECT_EQ(lines[6], "  $                          Currency     1        1                  Current");

  Outcome bundled = run({"units"});
  ASSERT_EQ(bundled.status, 0) << bundled.err;
  EXPECT_EQ(linesOf(bundled.out).front(), "21 units");
  // The newlines at both ends make this match a whole line. Its "Square Feet" and "Feet,Decimal"
  // differ from the fixture's "Square feet" and "Feet", so it also shows that the other catalog
  // was read.
  EXPECT_NE(bundled.out.find("\n  SQ. FT.   Square Feet      Area         3        144                Feet,Decimal\n"),
            std::string::npos)
      << bundled.out;
}

TEST_F(FormatCommandsTest, UnitTypeIsFoundFromTheFormatString) {
  // A unitless result is printed too, and its exit status is 1: nothing gives the value a unit type.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  // The unit is sought in the plain text of the format string, before or after the codes: "SQ.
  // FT." gives 4 and a leading "$" gives 16. Text inside %ps[...] does not count, so that row
  // stays unitless. A unit type in the data type wins over the format string, and a Long without
  // one stays unitless whatever the format says. Unit types combine as bits: Distance,Area is 1 +
  // 4 = 5.
  const Case cases[] = {
      {{"unit-type", "Double", "%lu2%ct4%qf1 SQ. FT."}, "4 Area\n", 0},
      {{"unit-type", "Double", "$%lu2%pr2"}, "16 Currency\n", 0},
      {{"unit-type", "2", "%lu2 cu. ft."}, "8 Volume\n", 0},
      {{"unit-type", "Double", "%ps[$|SQ. FT.]"}, "0 Unitless\n", 1},
      {{"unit-type", "Double:Angle", "%lu2 SQ. FT."}, "2 Angle\n", 0},  // a unit type already
      {{"unit-type", "Long", "%lu2 SQ. FT."}, "0 Unitless\n", 1},
      {{"unit-type", "Long:Distance,Area"}, "5 Distance,Area\n", 0},  // no format string at all
      {{"unit-type", "Double", ""}, "0 Unitless\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
  // Status 2 keeps a wrong call apart from a unitless result, which has status 1.
  Outcome usage = run({"unit-type"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("Usage: tqfields [--base DIR] unit-type"), std::string::npos);
}

// ---------------------------------------------------------------------------
// lint: format strings

TEST_F(FormatCommandsTest, LintReportsFormatStringsThatDoNotParseOrHaveNoPrecisionList) {
  const std::string file = std::string(TQ_TEST_SOURCE_DIR) + "/data/lint-formats.fdc";
  Outcome o = run({"lint", file});
  EXPECT_EQ(o.status, 1) << o.err;
  // Each entry starts with line and column in the linted file. Offsets count from 0 within the
  // format string: in '%lu2%ct4%qf1 SQ. FT.%' the lone last percent sign is at 20. They point to
  // the start of the code at fault, so '%ds[,' reports 0 and not 3, where the bracket stands. The
  // entries stand in the order in which lint prints them.
  const std::vector<std::string> expected = {
      "6:61: warning: format string '%lu2%ct4%qf1 SQ. FT.%' of field 'Area' does not parse: unknown code at offset 20",
      "7:65: warning: format string '%lu5' of field 'Length' has linear units mode 5, whose precision format type "
      "'LUPrecFractional' is not in the catalog",
      "14:85: warning: format string '%au3' of data type 'Angle' has angular units mode 3, whose precision format type "
      "'AUPrecRadians' is not in the catalog",
      "15:66: warning: format string '%lu2%ct[5]' of data type 'Odd' does not parse: argument of the wrong form for "
      "its code "
      "at offset 4",
      "22:19: warning: format string '%lu4' of format type 'LUnits' has linear units mode 4, whose precision format "
      "type "
      "'LUPrecArchitectural' is not in the catalog",
      "24:19: warning: format string '%ds[,' of format type 'LUnits' does not parse: '[' without ']' at offset 0",
      "32:48: warning: format string '%pr0%th' of format type 'Long' does not parse: code without its number or text "
      "at "
      "offset 4",
  };
  std::vector<std::string> lines = linesOf(o.out);
  // Must stop the test on a mismatch, since the loop indexes expected by the line number of the
  // output.
  ASSERT_EQ(lines.size(), expected.size()) << o.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 can only match at the beginning, so this is a "starts with" test; text
    // after the expected part is allowed.
    EXPECT_EQ(lines[i].rfind(file + ":" + expected[i], 0), 0u) << lines[i] << "\nexpected: " << expected[i];
  }
}

TEST_F(FormatCommandsTest, LintNamesTheMissingPrecisionListsOfTheFixture) {
  // The fixture base catalog lacks two linear precision lists on purpose (and
  // holds other oddities that its tests need); lint names both lists.
  Outcome o = run({"lint", std::string(TQ_TEST_SOURCE_DIR) + "/data/base/Support/TqFields.fdc"});
  EXPECT_EQ(o.status, 1);
  std::vector<std::string> precisionFindings;
  // Keeps only the findings about precision lists, so that other warnings on the fixture can
  // change without breaking this test.
  for (const std::string& line : linesOf(o.out))
    if (line.find("precision format type") != std::string::npos) precisionFindings.push_back(line);
  // Exactly two, so the %lu2 and %lu4 of the same format type must bring no finding. The missing
  // LUPrecEngineering is also what the first row of NoPrecisionsAreExplained relies on: adding
  // that list to the fixture would break both tests.
  ASSERT_EQ(precisionFindings.size(), 2u) << o.out;
  EXPECT_NE(precisionFindings[0].find(
                ":28:56: warning: format string '%lu1' of format type 'LUnits' has linear units mode 1, "
                "whose precision format type 'LUPrecScientific' is not in the catalog"),
            std::string::npos)
      << precisionFindings[0];
  EXPECT_NE(precisionFindings[1].find(
                ":30:57: warning: format string '%lu3' of format type 'LUnits' has linear units mode 3, "
                "whose precision format type 'LUPrecEngineering' is not in the catalog"),
            std::string::npos)
      << precisionFindings[1];
}
