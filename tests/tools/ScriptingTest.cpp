// tqfields as a script uses it: every command that reads a catalog reads
// standard input and pipes, a file that cannot be read and output that cannot
// be written are errors with the reason first, the line takes options before
// the command, names that are nearly right get the right one, and the JSON
// documents name the file alike.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "TqfieldsRun.h"

namespace {

// Each test starts the built tqfields through run, which turns an Invocation into the options of
// runProgram, and then checks exit status, standard output and standard error. Most tests are a
// table of cases walked by a loop, with the arguments put in the trace so that a failure names its
// case. Catalogs are written to a temporary folder made by the test itself, and the tests share
// only constants, so their order does not matter. Status 2 is expected for wrong usage and for
// input or output that fails, status 1 for a catalog that does not parse.
const std::string kBundled = TQ_SOURCE_ROOT "/data/Support/TqFields.fdc";
const std::string kFixtureBase = TQ_SOURCE_ROOT "/tests/formats/data/base";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The separating blank is added only once the line has text, so {"lint", "--json"} gives "lint
// --json". An empty first argument leaves no trace, which is fine for a label.
std::string joinedArgs(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  return line;
}

// Every occurrence of `name` in the text as FILE, so that outputs about the
// same catalog read under two names compare equal; the load time, which no
// two runs share, is left out.
std::string sameFile(std::string text, const std::string& name) {
  // The search resumes four characters on, just past the "FILE" put in, so a replacement is not
  // searched again. The name must not be empty, since an empty one is found at every position.
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 4))
    text.replace(at, name.size(), "FILE");
  const std::size_t time = text.find("\"loadTimeMs\":");
  // Erases the key and its value up to the next closing brace, which stays. This relies on the
  // load time being the last member of its object; members after it would vanish from the
  // comparison too.
  if (time != std::string::npos) text.erase(time, text.find('}', time) - time);
  const std::size_t textTime = text.find("load time: ");
  // In the plain text everything from the load time to the end goes, so lines printed after it
  // would not be compared.
  if (textTime != std::string::npos) text.erase(textTime);
  return text;
}

// An aggregate, so that a test can write run({args, file, text, output}) and leave out what it
// does not need from the right.
struct Invocation {
  std::vector<std::string> args;
  std::string stdinFile = "/dev/null";                  // standard input read from a file
  std::optional<std::string> stdinText = std::nullopt;  // else through a pipe
  std::string output = {};                              // a file for standard output; empty: collected
};

// Passes both inputs on; when stdinText holds a value, even an empty one, runProgram uses the pipe
// and ignores stdinFile.
TqfieldsOutcome run(const Invocation& r) {
  std::vector<std::string> argv = {tool_test::tqfieldsPath()};
  argv.insert(argv.end(), r.args.begin(), r.args.end());
  tool_test::RunOptions options;
  options.input = r.stdinFile;
  options.inputText = r.stdinText;
  options.output = r.output;
  return tool_test::runProgram(argv, options);
}

// A catalog that loads, with one finding for lint, so that every command
// writes something.
const std::string kWithAFinding =
    "<FieldCatalog><Torquel><Fields>\n"
    "<Field fieldId=\"1\" name=\"Sheet\" visible=\"x\"><FieldCode>\\TqText \"1\"</FieldCode></Field>\n"
    "</Fields></Torquel></FieldCatalog>\n";

// The commands that read a catalog file, the file last.
const std::vector<std::vector<std::string>> kCatalogCommands = {
    {"dump", "--json"}, {"stats"}, {"stats", "--json"}, {"lint"}, {"lint", "--json"}};

// Runs each command on the file by its path first and takes that as the reference, then repeats it
// in three ways through standard input. Status and output must agree once the catalog's name is
// levelled by sameFile.
TEST(Scripting, EveryCatalogCommandReadsStandardInputAndPipesAsItReadsTheFile) {
  TempFolder folder;
  const std::string file = folder.write("one.fdc", kWithAFinding);
  for (const std::vector<std::string>& command : kCatalogCommands) {
    SCOPED_TRACE(joinedArgs(command));
    std::vector<std::string> byPath = command;
    byPath.push_back(file);
    const TqfieldsOutcome reference = run({byPath});
    // The reference must itself have read the catalog: two runs that both failed, or both printed
    // nothing, would compare equal and prove nothing. Status 1 is allowed because lint gives it
    // for findings.
    ASSERT_NE(reference.status, 2) << reference.err;
    ASSERT_FALSE(reference.out.empty());
    std::vector<std::string> dash = command;
    dash.push_back("-");
    std::vector<std::string> devStdin = command;
    devStdin.push_back("/dev/stdin");
    struct Case {
      const char* how;
      Invocation invocation;
      std::string name;  // the name the output gives the catalog
    };
    // The name depends on how the input was asked for, not on what it is: "-" is shown as <stdin>,
    // while /dev/stdin is a path like any other and keeps its spelling.
    const Case cases[] = {
        {"- with standard input from the file", {dash, file}, "<stdin>"},
        {"- with standard input through a pipe", {dash, "/dev/null", kWithAFinding}, "<stdin>"},
        {"/dev/stdin, a pipe", {devStdin, "/dev/null", kWithAFinding}, "/dev/stdin"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.how);
      const TqfieldsOutcome o = run(c.invocation);
      EXPECT_EQ(o.status, reference.status) << o.err;
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(sameFile(o.out, c.name), sameFile(reference.out, file));
    }
  }
}

TEST(Scripting, AFileThatCannotBeReadIsSaidFirstOnStandardErrorWithStatus2) {
  TempFolder folder;
  const std::string missing = folder.path() + "/missing.fdc";
  struct Case {
    std::string path;
    std::string reason;
  };
  // One case for each way to fail: opening fails, opening works but it is a folder, and a device
  // whose reading would never end.
  const Case files[] = {
      {missing, "cannot open the file: No such file or directory"},
      {folder.path(), "cannot read the file: it is a folder"},
      {"/dev/zero", "cannot read the file: not a plain file or a pipe"},
  };
  for (const std::vector<std::string>& command : kCatalogCommands) {
    for (const Case& c : files) {
      std::vector<std::string> args = command;
      args.push_back(c.path);
      SCOPED_TRACE(joinedArgs(args));
      const TqfieldsOutcome o = run({args});
      EXPECT_EQ(o.status, 2);
      // lint's JSON document stays whole: the findings of the files it could read, here none.
      const bool lintJson = command == std::vector<std::string>{"lint", "--json"};
      EXPECT_EQ(o.out, lintJson ? "{\"findings\":[]}\n" : "");
      // rfind from position 0 finds the text only at the very start, so this demands that the
      // reason comes first and lets more lines follow.
      EXPECT_EQ(o.err.rfind("tqfields: " + c.path + ": " + c.reason + "\n", 0), 0u) << o.err;
    }
  }
  // lint goes on with the other files; the status tells that one could not be read.
  const std::string good = folder.write("good.fdc", "<FieldCatalog><Torquel/></FieldCatalog>");
  const std::string finding = folder.write("finding.fdc", kWithAFinding);
  // The unreadable file comes first to show that lint does not stop there. Only the second file
  // has a finding, hence one line, and status 2 wins over the status 1 that a finding alone would
  // give.
  const TqfieldsOutcome several = run({{"lint", missing, finding, good}});
  EXPECT_EQ(several.status, 2);
  EXPECT_EQ(linesOf(several.out).size(), 1u) << several.out;
  EXPECT_EQ(several.out.rfind(finding + ":2:", 0), 0u) << several.out;
  // This catalog has no finding, as the run above shows, so the status 2 comes from the repeated
  // "-" alone.
  const TqfieldsOutcome twice = run({{"lint", "-", "-"}, "/dev/null", "<FieldCatalog><Torquel/></FieldCatalog>"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_TRUE(contains(twice.err, "<stdin>: standard input is named twice; it is read once")) << twice.err;

  // A file that does not parse: the cause, then the library's own message.
  const std::string broken = folder.write("broken.fdc", "<FieldCatalog><Torquel>");
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{{"dump", "--json"}, {"stats"}}) {
    std::vector<std::string> args = command;
    args.push_back(broken);
    SCOPED_TRACE(joinedArgs(args));
    const TqfieldsOutcome o = run({args});
    EXPECT_EQ(o.status, 1);
    const std::vector<std::string> lines = linesOf(o.err);
    ASSERT_EQ(lines.size(), 2u) << o.err;
    // The text is 23 characters long, 14 for the first tag and 9 for the second, so column 24 is
    // the place just after its end.
    EXPECT_EQ(lines[0], "tqfields: " + broken + ":1:24: no element found: Torquel opened at line 1 is not closed");
    EXPECT_EQ(lines[1].rfind("[message] ", 0), 0u) << o.err;
  }

  // The commands that load the catalog of the base folder as a host does: the
  // cause comes before the library's own message.
  const std::string catalog = missing + "/Support/TqFields.fdc";
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"show"},
                                             {"show", "--json"},
                                             {"units"},
                                             {"formats", "Double:Distance"},
                                             {"precisions", "Double:Distance", "%lu4"},
                                             {"unit-type", "Double", "%lu2 SQ. FT."}}) {
    std::vector<std::string> args = command;
    // The missing file's path serves as a base folder that does not exist, so the catalog below it
    // cannot be opened.
    args.insert(args.end(), {"--base", missing});
    SCOPED_TRACE(joinedArgs(args));
    const TqfieldsOutcome o = run({args});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    const std::vector<std::string> lines = linesOf(o.err);
    ASSERT_GE(lines.size(), 2u) << o.err;
    EXPECT_EQ(lines[0], "tqfields: " + catalog + ": cannot open the file: No such file or directory");
    EXPECT_EQ(lines[1].rfind("[message] ", 0), 0u) << o.err;
  }
}

// Standard output goes to /dev/full, where opening works and every write fails for lack of space.
// Each command must notice this and not end with its usual status.
TEST(Scripting, AWriteThatFailsIsAnErrorWithStatus2) {
  TempFolder folder;
  const std::string file = folder.write("one.fdc", kWithAFinding);
  std::string large = "<FieldCatalog><Torquel><Fields>";
  // The 3000 fields take at least 33 bytes each, some 99,000 in all. A long output can fail in the
  // middle, whereas a short one may reach the device only at the last flush, and both must be
  // reported.
  for (int i = 0; i < 3000; ++i)
    large += "<Field fieldId=\"" + std::to_string(i + 1) + "\" name=\"field " + std::to_string(i) + "\"/>";
  large += "</Fields></Torquel></FieldCatalog>";
  const std::string big = folder.write("big.fdc", large);
  const std::vector<std::vector<std::string>> commands = {
      {"units"},
      {"--json", "units"},
      {"--help"},
      {"lint", "--help"},
      {"help", "lint"},
      {"--version"},
      {"info"},
      {"info", "--json"},
      {"show"},
      {"show", "--json"},
      {"dump", "--json", file},
      {"dump", "--json", big},  // beyond standard output's buffer
      {"stats", file},
      {"stats", "--json", "-"},
      {"lint", file},
      {"lint", "--json", file},
      {"code", "x <<\\TqText \"y\">>"},
      {"code", "--json", "x"},
      {"formats", "--json", "Double:Distance"},
      {"precisions", "Double:Angle", "%au4"},
      {"unit-type", "Double", "%lu2 SQ. FT."},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(joinedArgs(args));
    // Standard input is the catalog file for every command, though only the one given "-" needs
    // it.
    const TqfieldsOutcome o = run({args, file, std::nullopt, "/dev/full"});
    EXPECT_EQ(o.status, 2);
    // Cutting at the message passes over anything said before it, and the exact comparison then
    // requires it to be the last thing written.
    EXPECT_EQ(o.err.substr(o.err.find("tqfields: cannot write")),
              "tqfields: cannot write to standard output: No space left on device\n")
        << o.err;
  }
}

TEST(Scripting, CodesComeFromAFileOrStandardInputOneALine) {
  TempFolder folder;
  const std::string codes = folder.write("codes.txt", "a <<\\TqText \"x\">>\n\nlast without a line end");
  // The expected reading comes from the same codes given as arguments. The file adds three to
  // "first": the blank line counts as an empty code, and the last line counts without a line end,
  // which makes four.
  const nlohmann::json expected = nlohmann::json::parse(
      run({{"code", "--json", "first", "a <<\\TqText \"x\">>", "", "last without a line end"}}).out);
  ASSERT_EQ(expected["codes"].size(), 4u);
  const TqfieldsOutcome fromFile = run({{"code", "--json", "first", "--file", codes}});
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(nlohmann::json::parse(fromFile.out), expected);
  // Here --file stands before "first", yet the same document is expected: codes from the line come
  // before those from the file, whatever the order of the arguments.
  const TqfieldsOutcome piped = run({{"code", "--file", "-", "--json", "first"}, "/dev/null", readWholeFile(codes)});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(nlohmann::json::parse(piped.out), expected);

  // A code with 10,000 sub-fields, longer than the system lets one argument be.
  std::string huge;
  for (int i = 0; i < 10000; ++i) huge += "<<\\TqText \"sub-field number " + std::to_string(i) + "\">> ";
  // Linux limits one argument to 128 KiB with 4 KiB pages, so this text could not be passed as
  // one. Each sub-field takes 32 characters plus its number's digits, 358,890 in all, and it also
  // exceeds a pipe's usual 64 KiB, so it has to be written in parts.
  ASSERT_GT(huge.size(), 128u * 1024u);
  const TqfieldsOutcome long_ = run({{"code", "--json", "--file", "-"}, "/dev/null", huge + "\n"});
  ASSERT_EQ(long_.status, 0) << long_.err;
  const nlohmann::json reading = nlohmann::json::parse(long_.out)["codes"][0];
  EXPECT_EQ(reading["items"].size(), 20000u);  // each sub-field and the blank after it
  EXPECT_EQ(reading["composed"], huge);

  const TqfieldsOutcome missing = run({{"code", "--file", folder.path() + "/none.txt"}});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "tqfields: " + folder.path() + "/none.txt: cannot open the file: No such file or directory\n");
}

TEST(Scripting, HelpOfACommandIsTheCommandsHelp) {
  for (const std::string name : {"info", "lint", "code", "unit-type", "help"}) {
    SCOPED_TRACE(name);
    const TqfieldsOutcome viaHelp = run({{"help", name}});
    const TqfieldsOutcome viaFlag = run({{name, "--help"}});
    EXPECT_EQ(viaHelp.status, 0) << viaHelp.err;
    EXPECT_EQ(viaHelp.out, viaFlag.out);
    EXPECT_EQ(viaHelp.out.rfind("Usage: tqfields [--base DIR] " + name, 0), 0u) << viaHelp.out;
  }
  EXPECT_EQ(run({{"help"}}).out, run({{"--help"}}).out);
  const TqfieldsOutcome unknown = run({{"help", "lnit"}});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(contains(unknown.err, "unknown command 'lnit'; did you mean 'lint'?")) << unknown.err;
}

TEST(Scripting, OptionsStandBeforeTheCommandToo) {
  TempFolder folder;
  const std::string file = folder.write("one.fdc", kWithAFinding);
  struct Case {
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  // An option's value must travel with it: in "--format-type LUnits --json formats" the command is
  // formats, not LUnits, although LUnits is the first word without dashes.
  const Case cases[] = {
      {{"--json", "units"}, {"units", "--json"}},
      {{"--json", "--base", kFixtureBase, "units"}, {"--base", kFixtureBase, "units", "--json"}},
      {{"--json", "lint", file}, {"lint", "--json", file}},
      {{"--format-type", "LUnits", "--json", "formats"}, {"formats", "--json", "--format-type", "LUnits"}},
      {{"--json", "code", "x"}, {"code", "--json", "x"}},
      {{"--json", "info"}, {"info", "--json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joinedArgs(c.before));
    const TqfieldsOutcome before = run({c.before});
    const TqfieldsOutcome after = run({c.after});
    EXPECT_EQ(before.status, after.status) << before.err;
    EXPECT_EQ(before.err, after.err);
    EXPECT_EQ(before.out, after.out);
    // Guards against two runs that fail alike, which would pass the comparisons above with nothing
    // printed.
    EXPECT_FALSE(before.out.empty());
  }
}

TEST(Scripting, AMisspeltCommandOrOptionGetsTheNearestName) {
  struct Case {
    std::vector<std::string> args;
    std::string said;  // part of standard error
  };
  // Each misspelling is one slip, either two neighbouring letters swapped (lnit, --bsae) or one
  // letter left out (stat, --jsn). The last case has the wrong option before the command.
  const Case cases[] = {
      {{"lnit", "x.fdc"}, "unknown command 'lnit'; did you mean 'lint'?"},
      {{"stat", "x.fdc"}, "did you mean 'stats'?"},
      {{"unit-typ", "Double"}, "did you mean 'unit-type'?"},
      {{"lint", "--jsno", "x.fdc"}, "did you mean '--json'?"},
      {{"dump", "--josn", "x.fdc"}, "did you mean '--json'?"},
      {{"stats", "--jsn", "x.fdc"}, "did you mean '--json'?"},
      {{"code", "--flie", "x"}, "did you mean '--file'?"},
      {{"formats", "--format-typ", "LUnits"}, "did you mean '--format-type'?"},
      {{"units", "--bsae", "/tmp"}, "did you mean '--base'?"},
      {{"--jsno", "units"}, "did you mean '--json'?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joinedArgs(c.args));
    const TqfieldsOutcome o = run({c.args});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(contains(o.err, c.said)) << o.err;
  }
  // Nothing near: no guess.
  const TqfieldsOutcome far = run({{"frobnicate"}});
  EXPECT_FALSE(contains(far.err, "did you mean")) << far.err;
}

TEST(Scripting, EveryJsonDocumentIsAnObjectAndNamesTheFilePath) {
  TempFolder folder;
  const std::string file = folder.write("one.fdc", kWithAFinding);
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::string pathPointer;  // where the document names the file; empty: it names none
    std::string path;
  };
  const Case cases[] = {
      {{"dump", "--json", file}, "", "/path", file},
      {{"dump", "--json", "-"}, kWithAFinding, "/path", "<stdin>"},
      {{"stats", "--json", file}, "", "/path", file},
      {{"stats", "--json", "-"}, kWithAFinding, "/path", "<stdin>"},
      {{"lint", "--json", file}, "", "/findings/0/path", file},
      {{"lint", "--json", "-"}, kWithAFinding, "/findings/0/path", "<stdin>"},
      {{"show", "--json", "--base", kFixtureBase}, "", "/path", kFixtureBase + "/Support/TqFields.fdc"},
      {{"code", "--json", "x"}, "", "", ""},
      {{"info", "--json"}, "", "", ""},
      {{"units", "--json"}, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joinedArgs(c.args));
    // The text is always handed over, so a case with "" gets an empty pipe as standard input, not
    // /dev/null.
    const TqfieldsOutcome o = run({c.args, "/dev/null", c.stdinText});
    EXPECT_NE(o.status, 2) << o.err;
    // With exceptions turned off, text that is not JSON gives a discarded value, which is no
    // object, so the next line fails and shows the output.
    const nlohmann::json document = nlohmann::json::parse(o.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << o.out;
    EXPECT_FALSE(contains(o.out, "\"file\":")) << o.out;
    if (!c.pathPointer.empty()) {
      EXPECT_EQ(document.at(nlohmann::json::json_pointer(c.pathPointer)), c.path);
    }
  }
  const nlohmann::json info = nlohmann::json::parse(run({{"info", "--json"}}).out);
  EXPECT_EQ(info["loaded"], true);
  EXPECT_EQ(info["serviceRegistered"], true);
  EXPECT_TRUE(info["resourceModule"].is_string()) << info;
  EXPECT_TRUE(contains(info["library"].get<std::string>(), "libTqFdUi")) << info;

  // show --json holds what show prints.
  const nlohmann::json shown = nlohmann::json::parse(run({{"show", "--json"}}).out);
  const TqfieldsOutcome text = run({{"show"}});
  ASSERT_EQ(shown["categories"].size(), 6u) << shown;
  // Checks one direction only: whatever the JSON lists must appear somewhere in the text. The
  // counts around the loop keep an empty or shortened document from passing.
  for (const nlohmann::json& category : shown["categories"]) {
    EXPECT_TRUE(contains(text.out, "  " + category["displayName"].get<std::string>() + "  (name ")) << category;
    for (const nlohmann::json& field : category["fields"])
      EXPECT_TRUE(contains(text.out, field["name"].get<std::string>())) << field;
  }
  EXPECT_EQ(shown["units"].size(), 21u);
  EXPECT_EQ(shown["dataTypes"].size(), 16u);
}

}  // namespace
