// tqfields lint, run as a catalog author runs it: every kind of finding with its
// place and severity, in file order; several files and standard input; JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "TqfieldsRun.h"

namespace {

// The findings of one catalog text, each "LINE:COL: severity: message" (or
// "severity: message" without a place), the file's name taken off.
struct Linted {
  // Stays -1 until lintText stores lint's exit status, so a Linted that was not filled in cannot
  // pass for a clean run (0) or one with findings (1).
  int status = -1;
  // In the order lint printed them, duplicates included; expectFindings compares the whole list,
  // so order and number count.
  std::vector<std::string> findings;
  std::string err;
};

// Writes the text to a catalog file, runs lint on that one path and splits its standard output
// into lines. "PATH:4:8: warning: ..." becomes "4:8: warning: ...", so the expected texts need not
// know the temporary folder. A line that does not begin with the path is kept and marked "(other
// file)", which makes the comparison fail instead of losing the line.
Linted lintText(const std::string& xml) {
  TempFolder folder;
  const std::string path = folder.write("catalog.fdc", xml);
  TqfieldsOutcome o = runTqfields({"lint", path});
  Linted linted{o.status, {}, o.err};
  for (const std::string& line : linesOf(o.out))
    linted.findings.push_back(line.rfind(path + ":", 0) == 0 ? line.substr(path.size() + 1) : "(other file) " + line);
  return linted;
}

std::string catalog(const std::string& torquel) {
  return "<FieldCatalog>\n<Torquel>\n" + torquel + "</Torquel>\n</FieldCatalog>\n";
}

// One catalog and everything lint should say about it. An empty findings list means the catalog
// must pass with status 0.
struct Case {
  const char* name;
  std::string xml;
  std::vector<std::string> findings;
};

// Demands exactly the expected findings: one too many, one missing or two swapped all fail. The
// exit status follows from the list, 1 even when it holds nothing but warnings, and standard error
// must stay empty, since findings go to standard output. The checks are EXPECTs, so a failing case
// does not keep the later ones from running.
void expectFindings(const Case& c) {
  SCOPED_TRACE(c.name);
  Linted linted = lintText(c.xml);
  EXPECT_EQ(linted.status, c.findings.empty() ? 0 : 1) << linted.err;
  EXPECT_EQ(linted.findings, c.findings);
  EXPECT_EQ(linted.err, "");
}

// Each message tells both what is odd in the text and the value the loader ends up with, so these
// cases also pin down the loader's conversions. A change to how numbers load has to change the
// expected texts here.
TEST(Lint, NumbersThatTheLoaderReadsAsSomethingElse) {
  const Case cases[] = {
      {"integers of fields",
       catalog("<Fields>\n"
               "<Field fieldId=\"12x\" name=\"a\"/>\n"
               "<Field fieldId=\"abc\" name=\"b\" visible=\"maybe\"/>\n"
               "<Field fieldId=\"\" name=\"c\" fieldType=\"\" evalOption=\"\" visible=\"\"/>\n"
               "<Field fieldId=\"-5\" name=\"d\" fieldType=\"1.5\"/>\n"
               "<Field fieldId=\"4294967296\" name=\"e\" fieldType=\"2147483648\" evalOption=\"0x3F\"/>\n"
               "<Field fieldId=\" 42 \" name=\"g\" fieldType=\"+3\" visible=\"-1\" evalOption=\"-2147483648\"/>\n"
               "</Fields>\n"),
       {
           "4:8: warning: fieldId '12x' is not a decimal number: it loads as 12",
           "5:8: warning: fieldId 'abc' is not a decimal number: it loads as 0",
           "5:31: warning: visible 'maybe' is not a decimal number: it loads as 0",
           "6:8: warning: fieldId is empty: it loads as 0",
           "6:8: warning: duplicate field id 0 (first at line 5, column 8): lookups find the first one",
           "6:28: warning: fieldType is empty: it loads as 1, as if it were absent",
           "6:41: warning: evalOption is empty: it loads as 63, as if it were absent",
           "6:55: warning: visible is empty: it loads as -1, as if it were absent",
           "7:8: warning: fieldId '-5' is negative: it loads as 4294967291",
           "7:30: warning: fieldType '1.5' is not a decimal number: it loads as 1",
           "8:8: warning: fieldId '4294967296' is outside the range of unsigned 32-bit numbers: it loads as 0",
           "8:8: warning: duplicate field id 0 (first at line 5, column 8): lookups find the first one",
           "8:38: warning: fieldType '2147483648' is outside the range of 32-bit numbers: it loads as -2147483648",
           "8:61: warning: evalOption '0x3F' is not a decimal number: it loads as 0",
       }},
      {"integers of categories and units",
       catalog("<Categories>\n"
               "<Category catId=\"-1\" name=\"passed over\"/>\n"
               "<Category catId=\"-1\" name=\"passed over too\"/>\n"
               "<Category catId=\"-2\" name=\"y\" visible=\"yes\"/>\n"
               "<Category catId=\"-0\" name=\"z\"/>\n"
               "</Categories>\n"
               "<Units><Unit name=\"u\" position=\"left\"/><Unit name=\"v\" position=\" 2\"/></Units>\n"),
       {
           "6:11: warning: catId '-2' is negative: it loads as 4294967294",
           "6:31: warning: visible 'yes' is not a decimal number: it loads as 0",
           "9:23: warning: position 'left' is not a decimal number: it loads as 0",
       }},
      {"conversion factors that are not plain finite decimal numbers",
       catalog("<Units>\n"
               "<Unit name=\"a\" conversionFactor=\"twelve\"/>\n"
               "<Unit name=\"b\" conversionFactor=\"nan\"/>\n"
               "<Unit name=\"c\" conversionFactor=\"inf\"/>\n"
               "<Unit name=\"d\" conversionFactor=\"1e400\"/>\n"
               "<Unit name=\"e\" conversionFactor=\"0x10\"/>\n"
               "<Unit name=\"f\" conversionFactor=\"1e-400\"/>\n"
               "<Unit name=\"g\" conversionFactor=\"\"/>\n"
               "<Unit name=\"h\" conversionFactor=\"1,5\"/>\n"
               "<Unit name=\"i\" conversionFactor=\"12 ft\"/>\n"
               "<Unit name=\"j\" conversionFactor=\" 0.3048 \"/><Unit name=\"k\" conversionFactor=\"1e3\"/>\n"
               "<Unit name=\"l\" conversionFactor=\"-.5\"/><Unit name=\"m\" conversionFactor=\"0\"/>\n"
               "</Units>\n"),
       {
           "4:16: warning: conversionFactor 'twelve' is not a decimal number: it loads as 0",
           "5:16: warning: conversionFactor 'nan' is not a finite decimal number: it loads as NaN",
           "6:16: warning: conversionFactor 'inf' is not a finite decimal number: it loads as infinity",
           "7:16: warning: conversionFactor '1e400' is too large for a number: it loads as infinity",
           "8:16: warning: conversionFactor '0x10' is not a decimal number: it loads as 16",
           "9:16: warning: conversionFactor '1e-400' is too small for a number: it loads as 0",
           "10:16: warning: conversionFactor is empty: the factor stays 1, as if it were absent",
           "11:16: warning: conversionFactor '1,5' is not a decimal number: it loads as 1",
           "12:16: warning: conversionFactor '12 ft' is not a decimal number: it loads as 12",
       }},
  };
  // Each case is a file and a lint run of its own, so ids and names in one case cannot be
  // duplicates of those in another.
  for (const Case& c : cases) expectFindings(c);
}

// A suggestion appears only when a known name is close: 'fieldFromat' gets one, 'colour' does not.
// A name that differs in case alone also gets the remark that case matters. Namespace declarations
// (xmlns and xmlns:t) are not reported, though 'version' on the same element is.
TEST(Lint, NamesThatTheLoaderDoesNotRead) {
  // An attribute is placed at its name and an element at its opening bracket, so the indented
  // Feild tag is at column 3. The two kinds of word lists differ. A data type is matched as it
  // stands, so ' Double' with its leading blank is unknown, and an empty one is reported too. Unit
  // type words are split at commas and trimmed, so 'Distnace' and ' Distnace' count as one word
  // named 2 times, and an empty list brings no finding.
  const Case cases[] = {
      {"attributes, with the nearest known name",
       "<FieldCatalog version=\"2\" xmlns=\"urn:x\" xmlns:t=\"urn:t\">\n<Torquel>\n"
       "<Fields count=\"1\">\n"
       "  <Field fieldId=\"1\" fieldFromat=\"%lu2\" Name=\"a\" colour=\"red\"/>\n"
       "</Fields>\n"
       "<DataTypes><DataType name=\"d\" formattype=\"LUnits\"/></DataTypes>\n"
       "</Torquel>\n</FieldCatalog>\n",
       {
           "1:15: warning: attribute 'version' of FieldCatalog is not read",
           "3:9: warning: attribute 'count' of Fields is not read",
           "4:22: warning: attribute 'fieldFromat' of Field is not read: did you mean 'fieldFormat'?",
           "4:41: warning: attribute 'Name' of Field is not read (attribute names are matched with case): did you mean "
           "'name'?",
           "4:50: warning: attribute 'colour' of Field is not read",
           "6:31: warning: attribute 'formattype' of DataType is not read (attribute names are matched with case): did "
           "you mean 'formatType'?",
       }},
      {"elements, with the nearest known name",
       catalog("<Fields>\n"
               "  <Feild fieldId=\"1\"/>\n"
               "  <Field fieldId=\"2\"><DisplayNam>Two</DisplayNam><Notes/></Field>\n"
               "</Fields>\n"
               "<Categorys/>\n"
               "<FormatTypes><FormatType name=\"T\"><Formats><Format><FormatStrings/></Format></Formats>"
               "</FormatType></FormatTypes>\n"),
       {
           "4:3: warning: element 'Feild' inside Fields is not read (a Fields list reads Field elements): did you mean "
           "'Field'?",
           "5:22: warning: element 'DisplayNam' inside Field is not read: did you mean 'DisplayName'?",
           "5:50: warning: element 'Notes' inside Field is not read",
           "7:1: warning: element 'Categorys' inside Torquel is not read: did you mean 'Categories'?",
           "8:52: warning: element 'FormatStrings' inside Format is not read: did you mean 'FormatString'?",
       }},
      {"words of data types and units",
       catalog("<DataTypes>\n"
               "<DataType name=\"a\" dataType=\" Double\" unitType=\"Distnace,Area, Distnace\"/>\n"
               "<DataType name=\"b\" dataType=\"Doubel\" unitType=\"\"/>\n"
               "<DataType name=\"c\" dataType=\"\"/>\n"
               "</DataTypes>\n"
               "<Units><Unit name=\"u\" unitType=\"Distance\" unitFormat=\"Feet,Metric,Decimal\"/></Units>\n"),
       {
           "4:20: warning: data type word ' Double' is not known: the value type is 0; did you mean 'Double'?",
           "4:39: warning: unit type word 'Distnace' is not known: it adds nothing (named 2 times); did you mean "
           "'Distance'?",
           "5:20: warning: data type word 'Doubel' is not known: the value type is 0; did you mean 'Double'?",
           "6:20: warning: data type word '' is not known: the value type is 0",
           "8:43: warning: unit format word 'Metric' is not known: it adds nothing",
       }},
  };
  for (const Case& c : cases) expectFindings(c);
}

// These catalogs are well formed and load, but part of their content has no effect. Each finding
// stands where the lost text, element, section or reference begins, not at the element that holds
// it.
TEST(Lint, ContentThatTheLoaderPassesOver) {
  const Case cases[] = {
      {"text where none is read",
       catalog("<Fields>stray<Field fieldId=\"1\">words<DisplayName>One</DisplayName></Field></Fields>\n"),
       {
           "3:9: warning: text 'stray' inside Fields is not read",
           "3:33: warning: text 'words' inside Field is not read",
       }},
      {"the category list is the first plain text only",
       catalog("<Categories><Category catId=\"1\" name=\"A\"/><Category catId=\"2\" name=\"B\"/></Categories>\n"
               "<Fields>\n"
               "<Field fieldId=\"1\" name=\"a\"><FieldCategories>A<!-- then -->;B</FieldCategories></Field>\n"
               "<Field fieldId=\"2\" name=\"b\"><FieldCategories><![CDATA[A;B]]></FieldCategories></Field>\n"
               "<Field fieldId=\"3\" name=\"c\"><FieldCategories><b>A</b></FieldCategories></Field>\n"
               "</Fields>\n"),
       {
           "5:60: warning: text ';B' of FieldCategories is not read: only its first text, before any comment, element "
           "or CDATA section, is",
           "6:46: warning: CDATA section 'A;B' of FieldCategories is not read: only plain text is",
           "7:46: warning: element 'b' inside FieldCategories is not read: its text is lost",
       }},
      {"resource strings: their resId and their text",
       catalog("<Fields>\n"
               "<Field fieldId=\"1\" name=\"a\"><DisplayName resId=\"12x\">One</DisplayName></Field>\n"
               "<Field fieldId=\"2\" name=\"b\"><DisplayName resId=\"0\">Two <b>bold</b></DisplayName>"
               "<FieldCode resId=\"65536\" lang=\"en\"/></Field>\n"
               "<Field fieldId=\"3\" name=\"c\"><DisplayName resId=\"2001\">Three</DisplayName></Field>\n"
               "</Fields>\n"),
       {
           "4:42: warning: resId '12x' of DisplayName is not a resource id (a decimal number from 1 to 65535): the "
           "element's own text is used",
           "5:42: warning: resId '0' of DisplayName is not a resource id (a decimal number from 1 to 65535): the "
           "element's own text is used",
           "5:56: warning: element 'b' inside DisplayName is not read: its text is lost",
           "5:92: warning: resId '65536' of FieldCode is not a resource id (a decimal number from 1 to 65535): the "
           "element's own text is used",
           "5:106: warning: attribute 'lang' of FieldCode is not read",
       }},
      {"an entity that would be declared in the document type outside the file",
       "<!DOCTYPE FieldCatalog SYSTEM \"x.dtd\">\n" +
           catalog("<Fields><Field fieldId=\"1\"><DisplayName>A &far; B</DisplayName></Field></Fields>\n"),
       {
           "4:43: warning: entity reference '&far;' inside DisplayName is not read: the entity is declared outside "
           "the file, which is never read",
       }},
  };
  for (const Case& c : cases) expectFindings(c);
}

// "c1;c2;...": `count` names of a prefix and a number.
std::string numbered(const std::string& prefix, int count, const std::string& separator) {
  std::string list;
  // The separator goes before every item but the first, so none is left at the end: prefix "c",
  // count 3 and ";" give "c1;c2;c3". A count of 0 gives an empty string.
  for (int i = 1; i <= count; ++i) list += (i > 1 ? separator : "") + prefix + std::to_string(i);
  return list;
}

// The findings expected for 23 missing categories and 21 unknown unit type words: 20 lines by name
// and one line of count for each list, 42 in all. The remainders are 23 - 20 = 3 and 21 - 20 = 1,
// so both the plural and the singular wording are covered. The numbers must be changed together
// with the two numbered() calls in ReferencesAndDuplicates.
std::vector<std::string> manyMissing() {
  std::vector<std::string> findings;
  for (int i = 1; i <= 20; ++i)
    findings.push_back("3:54: warning: category 'c" + std::to_string(i) +
                       "' named by field 'f' does not exist: the field is not listed under it");
  // The count stands at the same place as the names before it, because the whole list is one text
  // beginning at column 54.
  findings.push_back("3:54: warning: 3 more categories named by field 'f' do not exist");
  for (int i = 1; i <= 20; ++i)
    findings.push_back("4:23: warning: unit type word 'w" + std::to_string(i) + "' is not known: it adds nothing");
  findings.push_back("4:23: warning: 1 more unit type word is not known: it adds nothing");
  return findings;
}

// References can be judged only once the whole file is known, since a field may name a category or
// format type that comes after it. Duplicates go the other way: the first holder of an id or name
// wins, and the later one is reported.
TEST(Lint, ReferencesAndDuplicates) {
  // Names are compared without case: 'Late' finds 'late', and 'SAME' is a duplicate of 'Same'. A
  // category list is split at semicolons and commas and its names are trimmed, so "Gone; here,
  // Gone;Gone ; Away" holds Gone three times, here (which finds 'Here') and Away. A duplicate is
  // placed at the attribute that repeats the value, not at the start of its element: column 21 for
  // the fieldId that follows name="other".
  const Case cases[] = {
      {"names that exist further down the file are found",
       catalog("<Fields><Field fieldId=\"1\" name=\"a\" fieldFormatType=\"later\" fieldFormat=\"%lu2\">"
               "<FieldCategories>Late</FieldCategories></Field></Fields>\n"
               "<Categories><Category catId=\"1\" name=\"late\"/></Categories>\n"
               "<FormatTypes><FormatType name=\"Later\"/></FormatTypes>\n"),
       {}},
      {"a missing category is named once for its field, with how often it stands there",
       catalog("<Categories><Category catId=\"1\" name=\"Here\"/></Categories>\n"
               "<Fields><Field fieldId=\"1\" name=\"f\"><FieldCategories>Gone; here, Gone;Gone ; Away"
               "</FieldCategories></Field></Fields>\n"),
       {
           "4:54: warning: category 'Gone' named by field 'f' does not exist: the field is not listed under it (named "
           "3 times)",
           "4:54: warning: category 'Away' named by field 'f' does not exist: the field is not listed under it",
       }},
      {"a long list names twenty missing categories or unknown words, and counts the others",
       catalog("<Fields><Field fieldId=\"1\" name=\"f\"><FieldCategories>" + numbered("c", 23, ";") +
               "</FieldCategories></Field></Fields>\n<Units><Unit name=\"u\" unitType=\"" + numbered("w", 21, ",") +
               "\"/></Units>\n"),
       manyMissing()},
      {"duplicates are at the later place and name the first",
       catalog("<Fields>\n"
               "<Field fieldId=\"7\" name=\"Same\"/>\n"
               "<Field name=\"other\" fieldId=\"7\"/>\n"
               "<Field fieldId=\"8\" name=\"SAME\"/>\n"
               "</Fields>\n"
               "<Units><Unit name=\"ft\"/><Unit name=\"FT\"/></Units>\n"
               "<FormatTypes><FormatType name=\"Date\"/>\n<FormatType name=\"date\"/></FormatTypes>\n"),
       {
           "5:21: warning: duplicate field id 7 (first at line 4, column 8): lookups find the first one",
           "6:20: warning: duplicate field name 'SAME' (first at line 4, column 20): lookups find the first one",
           "8:31: warning: duplicate unit name 'FT' (first at line 8, column 14): lookups find the first one",
           "10:13: warning: duplicate format type name 'date' (first at line 9, column 26): lookups find the first "
           "one",
       }},
  };
  for (const Case& c : cases) expectFindings(c);
}

// Two kinds of failure are kept apart. A file that can be read but does not parse or is no catalog
// gives a finding on standard output and status 1. A path that cannot be read gives a message on
// standard error and status 2, with nothing on standard output. The catalog without a Torquel
// element sits in the first table although it is only a warning, as its status is 1 as well.
TEST(Lint, FilesThatDoNotLoadAreErrors) {
  TempFolder folder;
  const std::string fifo = folder.path() + "/pipe.fdc";
  // An ASSERT, because without the pipe its case below would test a missing file instead.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The files are written while the table is being built, so all of them exist before the first
  // run.
  struct FileCase {
    const char* name;
    std::string path;
    std::string finding;  // after the path and a colon
  } files[] = {
      {"mismatched tag", folder.write("a.fdc", "<FieldCatalog>\n  <Field>\n  </Fields>\n"),
       "3:5: error: mismatched tag: Field opened at line 2, closed by Fields"},
      {"the file ends inside an element", folder.write("b.fdc", "<FieldCatalog>\n<Torquel>\n"),
       "3:1: error: no element found: Torquel opened at line 2 is not closed"},
      {"an empty file", folder.write("c.fdc", ""), "1:1: error: no element found"},
      {"an encoding the parser does not take",
       folder.write("d.fdc", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><FieldCatalog/>"),
       "1:31: error: unknown encoding"},
      {"not a field catalog", folder.write("e.fdc", "<?xml version=\"1.0\"?>\n<Catalog/>"),
       "2:1: error: no FieldCatalog element at the top level: the catalog does not load"},
      {"no Torquel", folder.write("f.fdc", "<FieldCatalog>\n</FieldCatalog>"),
       "1:1: warning: FieldCatalog has no Torquel element: the catalog loads empty"},
      // Read as standard input is; without a writer it reads empty.
      {"a pipe without a writer", fifo, "1:1: error: no element found"},
  };
  for (const FileCase& c : files) {
    SCOPED_TRACE(c.name);
    TqfieldsOutcome o = runTqfields({"lint", c.path});
    EXPECT_EQ(o.status, 1);
    // Compares the whole output, so a broken file must give exactly one line, with no further
    // findings after the error.
    EXPECT_EQ(o.out, c.path + ":" + c.finding + "\n");
  }
  // A file that cannot be read at all is no finding: it is said on standard error, with status 2.
  const FileCase unreadable[] = {
      {"a missing file", folder.path() + "/missing.fdc", "cannot open the file: No such file or directory"},
      {"a folder", folder.path(), "cannot read the file: it is a folder"},
      {"a device", "/dev/null", "cannot read the file: not a plain file or a pipe"},
  };
  for (const FileCase& c : unreadable) {
    SCOPED_TRACE(c.name);
    TqfieldsOutcome o = runTqfields({"lint", c.path});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "tqfields: " + c.path + ": " + c.finding + "\n");
  }
}

// Places come from the source text as the author sees it in an editor: lines and characters,
// whatever the line ends or the encoding.
TEST(Lint, AttributesArePlacedWhereTheyStand) {
  // CR LF counts as one line end, and a tab as one column, which puts 'visible' at 6:2. The three
  // euro signs take three bytes each in UTF-8 but one column each, so 'visible' is at column 27;
  // counted in bytes it would be 33. The ISO-8859-1 case has the same column with one byte for
  // each character, and is one line lower because of its XML declaration.
  const Case cases[] = {
      {"a start tag over several lines, with CR LF line ends",
       "<FieldCatalog>\r\n<Torquel>\r\n<Fields>\r\n<Field\r\n   fieldId=\"1\"\r\n\tvisible=\"no\"\r\n"
       "   evalid=\"x\"/>\r\n</Fields></Torquel></FieldCatalog>\r\n",
       {
           "6:2: warning: visible 'no' is not a decimal number: it loads as 0",
           "7:4: warning: attribute 'evalid' of Field is not read (attribute names are matched with case): did you "
           "mean 'evalId'?",
       }},
      {"columns count characters",
       catalog("<Fields><Field name=\"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\" visible=\"on\"/></Fields>\n"),
       {"3:27: warning: visible 'on' is not a decimal number: it loads as 0"}},
      {"a single-byte encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
           catalog("<Fields><Field name=\"\xE9\xE9\xE9\" visible=\"on\"/></Fields>\n"),
       {"4:27: warning: visible 'on' is not a decimal number: it loads as 0"}},
  };
  for (const Case& c : cases) expectFindings(c);
}

TEST(Lint, FindingsComeInFileOrder) {
  // The fixture of every kind of finding: whatever the order of the checks,
  // the findings stand in the order of their places.
  TqfieldsOutcome o = runTqfields({"lint", TQ_SOURCE_ROOT "/tests/catalog/data/lint.fdc"});
  EXPECT_EQ(o.status, 1);
  // Pairs compare by line first and by column second, which is the file order asked for. Equal
  // neighbours are allowed, because one attribute can have two findings, such as an empty id that
  // is also a duplicate.
  std::vector<std::pair<int, int>> places;
  for (const std::string& line : linesOf(o.out)) {
    // The place begins right after the file name, so the search is for ".fdc:" and the scan starts
    // 5 characters further on. Both numbers must convert: a finding printed without a place fails
    // here.
    std::size_t at = line.find(".fdc:");
    ASSERT_NE(at, std::string::npos) << line;
    int lineNumber = 0, column = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + at + 5, "%d:%d:", &lineNumber, &column), 2) << line;
    places.emplace_back(lineNumber, column);
  }
  // Keeps the order check from passing on a nearly empty list, should the fixture lose its
  // findings.
  EXPECT_GT(places.size(), 20u);
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << o.out;
}

TEST(Lint, SeveralFilesAndStandardInput) {
  TempFolder folder;
  const std::string good = folder.write("good.fdc", catalog(""));
  const std::string bad = folder.write("bad.fdc", catalog("<Fields><Field visible=\"x\"/></Fields>\n"));
  const std::string piped = catalog("<Units><Unit name=\"u\" conversionFactor=\"nan\"/></Units>\n");
  // The output follows the order of the arguments. The good file adds no line, "-" is shown as
  // <stdin>, and a file named twice is linted and reported twice; only standard input may not be
  // repeated. One input with findings is enough for status 1.
  TqfieldsRun run{{"lint", good, bad, "-", bad}};
  run.input = piped;
  TqfieldsOutcome o = runTqfields(run);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.out,
            bad + ":3:16: warning: visible 'x' is not a decimal number: it loads as 0\n" +
                "<stdin>:3:23: warning: conversionFactor 'nan' is not a finite decimal number: it loads as NaN\n" +
                bad + ":3:16: warning: visible 'x' is not a decimal number: it loads as 0\n");

  TqfieldsRun clean{{"lint", "-", good}};
  clean.input = catalog("");
  EXPECT_EQ(runTqfields(clean).status, 0);

  // A large catalog through the pipe, in one piece or another: read to its end, then parsed.
  std::string large = "<FieldCatalog><Torquel><Fields>";
  // Ids run from 1, not 0, because the field added at the end loads its id 'x' as 0. An id 0 among
  // these would make that field a duplicate too, and there would be two findings instead of one.
  for (int i = 0; i < 20000; ++i)
    large += "<Field fieldId=\"" + std::to_string(i + 1) + "\" name=\"f" + std::to_string(i) + "\"/>";
  large += "<Field fieldId=\"x\"/></Fields></Torquel></FieldCatalog>";
  TqfieldsRun big{{"lint", "-"}};
  big.input = large;
  TqfieldsOutcome bigOutcome = runTqfields(big);
  EXPECT_EQ(bigOutcome.status, 1);
  EXPECT_EQ(linesOf(bigOutcome.out).size(), 1u) << bigOutcome.out.substr(0, 500);

  // Naming standard input twice is an error of the command line, so the status is 2 as for a file
  // that cannot be read, although the catalog given is a clean one.
  TqfieldsRun twice{{"lint", "-", "-"}};
  twice.input = catalog("");
  TqfieldsOutcome again = runTqfields(twice);
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "tqfields: <stdin>: standard input is named twice; it is read once\n");
}

// With one file that has findings and one that cannot be read, status 2 wins over 1, and standard
// output still holds a complete JSON document with the findings of the readable file.
TEST(Lint, JsonHoldsEveryFindingOfEveryFile) {
  TempFolder folder;
  const std::string bad = folder.write("bad.fdc", catalog("<Fields><Field visible=\"x\" fieldid=\"1\"/></Fields>\n"));
  const std::string missing = folder.path() + "/missing.fdc";
  TqfieldsOutcome o = runTqfields({"lint", "--json", bad, missing});
  EXPECT_EQ(o.status, 2);  // one file could not be read: said on standard error, not a finding
  EXPECT_EQ(o.err, "tqfields: " + missing + ": cannot open the file: No such file or directory\n");
  nlohmann::json document = nlohmann::json::parse(o.out);
  // The outer braces hold a name and a value, which nlohmann::json takes as an object; the list
  // under "findings" holds objects and becomes an array. Comparing them ignores the order of keys
  // but not the order of findings.
  nlohmann::json expected = {
      {"findings",
       {
           {{"path", bad},
            {"line", 3},
            {"column", 16},
            {"severity", "warning"},
            {"message", "visible 'x' is not a decimal number: it loads as 0"}},
           {{"path", bad},
            {"line", 3},
            {"column", 28},
            {"severity", "warning"},
            {"message",
             "attribute 'fieldid' of Field is not read (attribute names are matched with case): did you mean "
             "'fieldId'?"}},
       }}};
  EXPECT_EQ(document, expected);
  TqfieldsOutcome clean = runTqfields({"lint", "--json", TQ_SOURCE_ROOT "/data/Support/TqFields.fdc"});
  EXPECT_EQ(clean.status, 0);
  // Compared as text, not parsed: a clean catalog still prints the findings key with an empty
  // array, without blanks and with a line end.
  EXPECT_EQ(clean.out, "{\"findings\":[]}\n");
}

// Values quoted in a message are cut to 60 characters and "...", while the places still count the
// full text. The second name starts at column 1000056: the first starts at 28 and takes 1000007
// columns with its name, equals sign and quotes, and the 21 characters between them are the end of
// one tag and the start of the next.
TEST(Lint, AHugeValueMakesAShortMessage) {
  const std::string name(1000000, 'n');
  Linted linted = lintText(catalog("<Fields><Field fieldId=\"1\" name=\"" + name + "\"/><Field fieldId=\"2\" name=\"" +
                                   name + "\" visible=\"" + name + "\"/></Fields>\n"));
  // An ASSERT, since the lines after it index both findings and would read past the end of a
  // shorter list.
  ASSERT_EQ(linted.findings.size(), 2u);
  EXPECT_EQ(linted.findings[0], "3:1000056: warning: duplicate field name '" + std::string(60, 'n') +
                                    "...' (first at line 3, column 28): lookups find the first one");
  EXPECT_EQ(linted.findings[1],
            "3:2000064: warning: visible '" + std::string(60, 'n') + "...' is not a decimal number: it loads as 0");
}

}  // namespace
