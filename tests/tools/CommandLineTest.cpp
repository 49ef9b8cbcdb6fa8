// The command line of tqfields as a user meets it: options anywhere, errors
// that say what is wrong and what is accepted, help for every command, exit
// statuses, the data found beside the program, the man page and the completion.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "TqfieldsRun.h"

namespace fs = std::filesystem;

namespace {

// Starts the tqfields program with many command lines and checks its exit status, standard output
// and standard error. The help and man page tests take the command names from the program's own
// --help through listedCommands, so a newly listed command is checked too. ProgramCopy builds
// small installations to show where the program looks for its libraries and data. The completion
// tests load the generated scripts into real bash, zsh and fish and compare what they offer. Paths
// to the source and the build are fixed by macros when the tests are compiled.
const std::string kBundled = TQ_SOURCE_ROOT "/data/Support/TqFields.fdc";
const std::string kFixtureBase = TQ_SOURCE_ROOT "/tests/formats/data/base";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The commands that --help lists, in its order.
std::vector<std::string> listedCommands() {
  // Reads the lines between "Commands:" and the next empty line; without that heading the result
  // is empty.
  TqfieldsOutcome help = runTqfields({"--help"});
  std::vector<std::string> names;
  bool inList = false;
  for (const std::string& line : linesOf(help.out)) {
    if (line == "Commands:") {
      inList = true;
      continue;
    }
    if (!inList) continue;
    if (line.empty()) break;
    // A name starts in the third column; a blank there marks a continued description, which is
    // skipped. For "  lint  Checks" the next blank is at 6, so 6 - 2 = 4 characters give "lint".
    // On a line with the name alone, find returns npos and substr takes the rest.
    if (line.size() > 2 && line[2] != ' ') names.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST(CommandLine, OptionsStandAnywhereOnTheLine) {
  // This run is the reference: every other placement or spelling of --base must print exactly the
  // same.
  TqfieldsOutcome before = runTqfields({"--base", kFixtureBase, "units"});
  ASSERT_EQ(before.status, 0) << before.err;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"units", "--base", kFixtureBase},
                                             {"units", "--base=" + kFixtureBase},
                                             {"--base=" + kFixtureBase, "units"}}) {
    TqfieldsOutcome after = runTqfields(args);
    EXPECT_EQ(after.status, 0) << args[0] << " " << after.err;
    EXPECT_EQ(after.out, before.out) << args[0];
  }
  TqfieldsOutcome jsonFirst = runTqfields({"stats", "--json", kBundled});
  TqfieldsOutcome jsonLast = runTqfields({"stats", kBundled, "--json"});
  EXPECT_EQ(jsonFirst.status, 0);
  // Output that isn't JSON makes parse throw, which fails the test.
  EXPECT_EQ(nlohmann::json::parse(jsonFirst.out).size(), nlohmann::json::parse(jsonLast.out).size());
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongAndWhatIsAccepted) {
  struct Case {
    std::vector<std::string> args;
    // Each part must occur somewhere in the message; the wording around it is free.
    std::vector<std::string> said;  // parts of standard error
  };
  // The misspelt "Lenght" is deliberate: the message has to quote the word as typed and list the
  // accepted ones. For dump without --json it has to spell out the command that would work, with
  // the user's own file name in it.
  const Case cases[] = {
      {{"frobnicate"}, {"unknown command 'frobnicate'", "the commands are: info, show, dump, lint"}},
      {{"--frobnicate", "info"}, {"--frobnicate", "not expected"}},
      {{"lint"}, {"tqfields lint: FILE is required", "Usage: tqfields [--base DIR] lint [--json] FILE..."}},
      {{"lint", "--frob", "x.fdc"}, {"tqfields lint: ", "--frob"}},
      {{"dump", "x.fdc"}, {"the output format is JSON", "tqfields dump --json x.fdc"}},
      {{"formats", "Distance"},
       {"value type 'Distance' is neither a number nor a value type word",
        "General, Long, Double, String, Date, Point, 3dPoint, ObjectId, Buffer, Resbuf"}},
      {{"precisions", "Double:Lenght", "%lu2"},
       {"unit type 'Lenght' is neither a number nor a unit type word",
        "Unitless, Distance, Angle, Area, Volume, Currency, Percentage"}},
      {{"formats"}, {"give a data type, or a format type with --format-type"}},
      {{"formats", "Double", "--format-type", "LUnits"}, {"tqfields formats: ", "excludes"}},
      {{"unit-type"}, {"VALUETYPE[:UNITTYPE] is required"}},
      {{"precisions", "Double"}, {"FORMAT is required"}},
      {{"show", "extra"}, {"tqfields show: ", "extra"}},
      {{"--base"}, {"--base"}},
      {{"code"}, {"CODE is required"}},
  };
  for (const Case& c : cases) {
    // front() needs at least one argument, so the empty command line is tested with the exit
    // statuses instead.
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    TqfieldsOutcome o = runTqfields(c.args);
    EXPECT_EQ(o.status, 2);
    // On a usage error standard output stays empty, so a script that reads it can't take a message
    // for a result.
    EXPECT_EQ(o.out, "");
    for (const std::string& part : c.said) EXPECT_TRUE(contains(o.err, part)) << part << "\n" << o.err;
  }
}

TEST(CommandLine, EveryCommandHasHelpWithItsUsageAnExampleItsExitStatusesAndItsJson) {
  const std::vector<std::string> commands = listedCommands();
  const std::vector<std::string> expected = {"info", "show",    "dump",       "lint",  "stats",
                                             "code", "formats", "precisions", "units", "unit-type"};
  // Only a lower bound: a command missing from --help fails here, while further ones, such as
  // help, are allowed and go through the loop below.
  for (const std::string& name : expected)
    EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end()) << name;
  // Unlike the list above, this one is exact. A command that gains or loses --json must be added
  // or removed here, since the loop checks that the JSON section is absent for all others.
  const std::vector<std::string> withJson = {"info", "show",    "dump",       "lint",  "stats",
                                             "code", "formats", "precisions", "units", "unit-type"};
  for (const std::string& name : commands) {
    SCOPED_TRACE(name);
    for (const char* flag : {"--help", "-h"}) {
      TqfieldsOutcome o = runTqfields({name, flag});
      EXPECT_EQ(o.status, 0);
      // rfind with position 0 can match only at the start, so this tests that the help begins with
      // the usage line.
      EXPECT_EQ(o.out.rfind("Usage: tqfields [--base DIR] " + name, 0), 0u) << o.out;
      EXPECT_TRUE(contains(o.out, "\nExample")) << o.out;
      EXPECT_TRUE(contains(o.out, "\nExit status:\n  0  ")) << o.out;
      const bool canFail = name != "help";  // help has no status 1: it has nothing else to fail at
      EXPECT_EQ(contains(o.out, "\n  1  "), canFail) << o.out;
      EXPECT_TRUE(contains(o.out, "\n  2  ")) << o.out;
      EXPECT_TRUE(contains(o.out, "\nGlobal options:\n  --base DIR")) << o.out;
      const bool json = std::find(withJson.begin(), withJson.end(), name) != withJson.end();
      // Comparing two bools checks both directions: the section must be there for the listed
      // commands and must not be there for the rest.
      EXPECT_EQ(contains(o.out, "\nJSON output (--json):\n  "), json) << o.out;
    }
  }
  TqfieldsOutcome program = runTqfields({"--help"});
  EXPECT_TRUE(contains(program.out, "\nExit status:\n  0  success\n  1  ")) << program.out;
}

TEST(CommandLine, ExitStatusesOfEveryCommand) {
  TempFolder folder;
  // Well-formed XML, but its one element below the root makes dump, lint and stats end with status
  // 1.
  const std::string broken = folder.write("broken.fdc", "<FieldCatalog><Torquel></FieldCatalog>");
  // Never created, so --base with this path leads to no catalog.
  const std::string nowhere = folder.path() + "/nowhere";
  struct Case {
    std::vector<std::string> args;
    // 0 is success, 1 means that the command ran but found a problem or no answer, and 2 stands
    // for wrong usage and also for a --base folder without a catalog.
    int status;
  };
  // Several cases differ in one argument only, to pin what decides the status: unit-type gives 0
  // for "%lu2 SQ. FT." but 1 for "%lu2", which names no unit.
  const Case cases[] = {
      {{"info"}, 0},
      {{}, 0},  // info
      {{"show"}, 0},
      {{"show", "--base", nowhere}, 2},  // the catalog file is missing
      {{"dump", "--json", kBundled}, 0},
      {{"dump", "--json", broken}, 1},
      {{"lint", kBundled}, 0},
      {{"lint", broken}, 1},
      {{"lint", "--json", kBundled}, 0},
      {{"stats", kBundled}, 0},
      {{"stats", "--json", broken}, 1},
      {{"code", "<<\\TqText \"x\">>"}, 0},
      {{"formats", "Double:Distance"}, 0},
      {{"formats", "99"}, 1},  // a value type that no data type has
      {{"formats", "--json", "--format-type", "NoSuchType"}, 1},
      {{"formats", "Double", "--base", nowhere}, 2},
      {{"precisions", "Double:Distance", "%lu4"}, 0},
      {{"precisions", "--json", "Double:Distance", "%pr2"}, 1},
      {{"units"}, 0},
      {{"units", "--json", "--base", nowhere}, 2},
      {{"unit-type", "Double", "%lu2 SQ. FT."}, 0},
      {{"unit-type", "Double", "%lu2"}, 1},
      {{"unit-type", "--json", "Long"}, 1},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    TqfieldsOutcome o = runTqfields(c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
  }
}

TEST(CommandLine, JsonOfEveryCommandThatHasIt) {
  struct Case {
    std::vector<std::string> args;
    // Members the document has beyond these are ignored, so adding one to the output breaks no
    // case.
    nlohmann::json part;  // members that the document holds
  };
  // The type word "lunits" is matched without regard to case and comes back in the catalog's
  // spelling. Unit types combine as a sum of flags: Distance is 1 and Area is 4, so
  // "Long:Distance,Area" gives 5. The format is null there because none was given on the command
  // line.
  const Case cases[] = {
      {{"stats", "--json", kBundled}, {{"path", kBundled}, {"fields", 34}, {"units", 21}}},
      {{"formats", "--json", "Double:Distance"},
       {{"dataType", {{"valueType", 2}, {"unitType", 1}, {"text", "Double/Distance"}}}, {"formatType", "LUnits"}}},
      {{"formats", "--json", "--format-type", "lunits"}, {{"formatType", "LUnits"}}},
      {{"precisions", "--json", "Double:Distance", "%lu4"},
       {{"formatString", "%lu4"}, {"precisionFormatType", "LUPrecArchitectural"}}},
      {{"unit-type", "--json", "Double", "%lu2%ct4%qf1 SQ. FT."},
       {{"format", "%lu2%ct4%qf1 SQ. FT."}, {"unitType", 4}, {"unitTypeWords", "Area"}}},
      {{"unit-type", "--json", "Long:Distance,Area"}, {{"format", nullptr}, {"unitType", 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    TqfieldsOutcome o = runTqfields(c.args);
    EXPECT_EQ(o.err, "");
    nlohmann::json document = nlohmann::json::parse(o.out);
    for (const auto& [key, value] : c.part.items()) EXPECT_EQ(document[key], value) << key << ": " << o.out;
  }
  nlohmann::json formats = nlohmann::json::parse(runTqfields({"formats", "--json", "Double:Distance"}).out);
  // An ASSERT, not an EXPECT: the test must stop here on a wrong size, before the entry at index 1
  // is read.
  ASSERT_EQ(formats["formats"].size(), 5u);
  EXPECT_EQ(
      formats["formats"][1],
      nlohmann::json({{"shown", "Decimal"}, {"displayName", "Decimal"}, {"formatString", "%lu2"}, {"version", ""}}));
  nlohmann::json units = nlohmann::json::parse(runTqfields({"units", "--json"}).out);
  // The same 21 units that stats counts in the bundled catalog above: without --base the build's
  // program reads that catalog.
  ASSERT_EQ(units["units"].size(), 21u);
  for (const char* key : {"name", "displayName", "unitType", "unitTypeWords", "position", "conversionFactor",
                          "unitFormat", "unitFormatWords"})
    EXPECT_TRUE(units["units"][0].contains(key)) << key;
  nlohmann::json precisions =
      nlohmann::json::parse(runTqfields({"precisions", "--json", "Double:Angle", "%au4"}).out)["precisions"];
  // The size is asserted first because the next check reads entry 0.
  ASSERT_EQ(precisions.size(), 9u);
  EXPECT_EQ(precisions[0], nlohmann::json({{"displayName", "N 0d E"}, {"formatString", "%pr0"}}));
}

// A copy of the program with its libraries in a folder of its own, laid out
// as an installation: bin/, lib/ and, when asked, share/tqfields with a catalog.
class ProgramCopy {
public:
  // Leaving a part out makes the incomplete installations that the tests need. Without
  // withResources there is no resource module, and an empty catalog text means that no catalog
  // file is written, not that an empty one is.
  ProgramCopy(bool withResources, const std::string& catalog) {
    fs::create_directories(root() / "bin");
    fs::create_directories(root() / "lib");
    // A real copy, not a link: a link could be resolved to the build's bin folder, and the program
    // would then look for its data beside that one.
    fs::copy_file(TQ_BUILD_BIN_DIR "/tqfields", root() / "bin/tqfields");
    // The libraries with their symlink chains (a link may be copied before its target).
    for (const fs::directory_entry& entry : fs::directory_iterator(TQ_BUILD_LIB_DIR))
      if (entry.path().filename().string().rfind("libTq", 0) == 0 &&
          !fs::exists(fs::symlink_status(root() / "lib" / entry.path().filename())))
        fs::copy(entry.path(), root() / "lib" / entry.path().filename(), fs::copy_options::copy_symlinks);
    // The module goes into a folder of its own below lib, not next to the shared libraries.
    if (withResources) {
      fs::create_directories(root() / "lib/tqfields");
      fs::copy_file(fs::path(TQ_BUILD_MODULE_DIR) / "TqFieldRes.dll", root() / "lib/tqfields/TqFieldRes.dll");
    }
    if (!catalog.empty()) folder_.write("share/tqfields/Support/TqFields.fdc", catalog);
  }
  fs::path root() const { return folder_.path(); }
  TqfieldsOutcome run(const std::vector<std::string>& args) const {
    TqfieldsRun run{args};
    // Without this the run would start the build's program instead of the copy.
    run.program = (root() / "bin/tqfields").string();
    // The copy's libraries, not those of the build, which the program's run path names.
    run.environment = {"LD_LIBRARY_PATH=" + (root() / "lib").string()};
    return runTqfields(run);
  }

private:
  TempFolder folder_;
};

TEST(CommandLine, InfoFailsWhenTheResourceModuleIsMissing) {
  ProgramCopy bare(false, "");
  TqfieldsOutcome o = bare.run({"info"});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_TRUE(contains(o.out, "resource module:  missing (TqFieldRes.dll)")) << o.out;
  // The library's path lies inside the copy, which shows that the copied library was loaded and
  // not the build's.
  EXPECT_TRUE(contains(o.out, (bare.root() / "lib/libTqFdUi.so").string())) << o.out;

  // The same layout with the module added, and still no catalog, succeeds. So the status 1 above
  // comes from the missing module alone.
  ProgramCopy whole(true, "");
  TqfieldsOutcome fine = whole.run({"info"});
  EXPECT_EQ(fine.status, 0) << fine.out << fine.err;
}

TEST(CommandLine, TheProgramFindsItsDataBesideItselfAndCarriesNoSourcePath) {
  const std::string catalog = readWholeFile(TQ_SOURCE_ROOT "/tests/catalog/data/canonical.fdc");
  ProgramCopy installed(true, catalog);
  TqfieldsOutcome o = installed.run({"show"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(contains(o.out, "Field catalog " + (installed.root() / "share/tqfields/Support/TqFields.fdc").string()))
      << o.out;
  // These counts belong to the small test catalog; the bundled one has 34 fields, so reading the
  // wrong file would show here.
  EXPECT_TRUE(contains(o.out, "6 fields in 5 categories")) << o.out;

  ProgramCopy noData(true, "");
  TqfieldsOutcome missing = noData.run({"units"});
  // Status 1, not the 2 that an explicit --base without a catalog gives: the command line was
  // right, but the installation has no data. The message has to name --base as the way to supply
  // it.
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(contains(missing.err, "--base DIR")) << missing.err;
  EXPECT_EQ(missing.out, "");

  // The build's own program finds the source's data through the link beside its bin folder.
  TqfieldsOutcome built = runTqfields({"show"});
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(contains(built.out, "share/tqfields/Support/TqFields.fdc")) << built.out;
  const std::string program = readWholeFile(TQ_BUILD_BIN_DIR "/tqfields");
  // Searches the bytes of the executable. A source path compiled in would let an installed program
  // read the source tree on the build machine and so hide data missing from the installation.
  EXPECT_FALSE(contains(program, TQ_SOURCE_ROOT "/data"));
}

TEST(CommandLine, TheManPageHasEveryCommandAndRendersCleanly) {
  const std::string page = readWholeFile(TQ_BUILD_TOOL_DIR "/tqfields.1");
  // Stops the test early, as the substr calls below throw when the text they look for isn't in the
  // page.
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.rfind(".TH TQFIELDS 1 ", 0), 0u);
  for (const char* section : {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SH OPTIONS\n", ".SH COMMANDS\n",
                              ".SH \"JSON OUTPUT\"\n", ".SH \"EXIT STATUS\"\n", ".SH ENVIRONMENT\n", ".SH FILES\n"})
    EXPECT_TRUE(contains(page, section)) << section;
  // The date of the page, as YYYY-MM-DD, before the program's name and version.
  EXPECT_TRUE(std::regex_search(page, std::regex("^\\.TH TQFIELDS 1 \"[0-9]{4}-[0-9]{2}-[0-9]{2}\" \"tqfields ")))
      << page.substr(0, 80);
  // Every variable the programs read, and the promise about the JSON shapes.
  const std::string environment = page.substr(page.find(".SH ENVIRONMENT\n"));
  // The section ends at the next ".SH ". The search starts at 4 to pass over the section's own
  // heading at 0; if no section follows, find returns npos and substr takes the rest. A variable
  // named only elsewhere in the page therefore doesn't count.
  for (const char* variable : {"TQHOST_CLOCK", "LC_ALL", "LC_CTYPE", "LC_COLLATE", "LANG", "TERM"})
    EXPECT_TRUE(contains(environment.substr(0, environment.find(".SH ", 4)), variable)) << variable;
  EXPECT_TRUE(contains(page, "stable within a minor version")) << page;
  for (const std::string& name : listedCommands()) {
    std::string heading = ".SS \"tqfields [\\-\\-base DIR] ";
    // "unit-type" has to appear in the page as "unit\-type".
    for (char c : name) heading.append(c == '-' ? "\\-" : std::string(1, c));  // roff's minus sign
    EXPECT_TRUE(contains(page, heading)) << name;
  }
  EXPECT_TRUE(contains(page, "JSON output")) << page;
  // Without groff the rendering check is skipped and the test still passes, unlike the zsh and
  // fish tests, which fail without their shell.
  if (std::system("command -v groff > /dev/null 2>&1") != 0) return;
  // With -z groff formats the page but prints nothing, and -ww turns on all its warnings, so
  // whatever reaches grep is a complaint. One line is enough for "grep -q ." to succeed and the
  // shell to exit with 1; no output gives 0.
  const std::string check =
      "LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 '" TQ_BUILD_TOOL_DIR "/tqfields.1' 2>&1 | grep -q . && exit 1; exit 0";
  EXPECT_EQ(std::system(check.c_str()), 0) << "groff warns about the man page";
}

TEST(CommandLine, BashCompletesCommandsOptionsAndFolders) {
  TempFolder folder;
  // The blank in the folder's name is on purpose: the completion must offer "base folder" as one
  // word, not split it in two.
  folder.write("base folder/Support/TqFields.fdc", "<FieldCatalog/>");
  // Only a prefix of the folder above; nothing of this exact name is created.
  const std::string base = folder.path() + "/base";
  struct Case {
    std::vector<std::string> words;  // as typed so far; the last one is being completed
    std::vector<std::string> offered;
  };
  // The words are compared in the order bash offers them, so "units" comes before "unit-type"
  // here, while the cases for zsh and fish are sorted.
  const Case cases[] = {
      {{"tqfields", "li"}, {"lint"}},
      {{"tqfields", "un"}, {"units", "unit-type"}},
      {{"tqfields", "lint", "--j"}, {"--json"}},
      {{"tqfields", "formats", "--f"}, {"--format-type"}},
      {{"tqfields", "show", "--b"}, {"--base"}},
      {{"tqfields", "--base", "/tmp", "pre"}, {"precisions"}},
      {{"tqfields", "--base", base}, {base + " folder"}},
      {{"tqfields", "stats", base}, {base + " folder"}},
      {{"tqfields", "units", base}, {}},  // units takes no file
  };
  for (const Case& c : cases) {
    // Sets the variables bash fills in before it calls a completion function. The script's path is
    // $0 and the typed words are "$@", so COMP_CWORD is the index of the last word: for "tqfields
    // li" $# is 2 and the index 1. The function's answer is printed one word a line.
    std::string command =
        "bash -c 'source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _tqfields; "
        "printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" TQ_BUILD_TOOL_DIR "/tqfields.bash'";
    // Single quotes keep blanks inside a word; a word with a single quote in it would end the
    // quoting early, so the cases must not use one.
    for (const std::string& word : c.words) command += " '" + word + "'";
    SCOPED_TRACE(command);
    // Added after the trace is set, so a failure shows the command without the redirection and it
    // can be run by hand to see the words.
    command += " > '" + folder.path() + "/offered'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> offered;
    // printf prints one empty line even when nothing is offered; dropping empty lines turns that
    // into the empty list the last case expects.
    for (const std::string& line : linesOf(readWholeFile(folder.path() + "/offered")))
      if (!line.empty()) offered.push_back(line);
    EXPECT_EQ(offered, c.offered);
  }
}

// What a shell offers for a line, as a user pressing Tab gets it, and the
// zsh and fish completions made from the same commands as bash's.
struct ShellCase {
  // The whole line as typed, with the cursor at its end; unlike the bash test, the shell splits it
  // into words itself.
  std::string line;
  std::vector<std::string> offered;  // sorted
};

// Sorted by character, "unit-type" comes before "units", because '-' is less than 's'. Put new
// expectations in that order, since the shells' answers are sorted before they are compared.
const ShellCase kShellCases[] = {
    {"tqfields li", {"lint"}},         {"tqfields un", {"unit-type", "units"}},
    {"tqfields he", {"help"}},         {"tqfields lint --j", {"--json"}},
    {"tqfields code --f", {"--file"}}, {"tqfields formats --format-t", {"--format-type"}},
    {"tqfields show --b", {"--base"}}, {"tqfields --base /tmp pre", {"precisions"}},
};

// Keeps each line up to the first cut character, or all of it if there is none. With '\t' the fish
// line "lint", tab, description becomes "lint"; '\n' doesn't occur within a line, so zsh's lines
// stay whole.
std::vector<std::string> sortedLines(const std::string& text, char cut) {
  std::vector<std::string> words;
  for (const std::string& line : linesOf(text))
    if (!line.empty()) words.push_back(line.substr(0, line.find(cut)));
  std::sort(words.begin(), words.end());
  return words;
}

TEST(CommandLine, ZshCompletesCommandsAndOptions) {
  // Asserted before the loop, so a missing zsh gives one clear message instead of a failure for
  // each case.
  ASSERT_EQ(std::system("command -v zsh > /dev/null 2>&1"), 0) << "zsh is needed (the Makefile installs it)";
  for (const ShellCase& c : kShellCases) {
    SCOPED_TRACE(c.line);
    // With -f zsh skips the user's startup files, whose own completion settings could change the
    // answer.
    TqfieldsOutcome o =
        tool_test::runProgram({"zsh", "-f", TQ_TEST_SOURCE_DIR "/CompleteInZsh.zsh", TQ_BUILD_TOOL_DIR, c.line});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(sortedLines(o.out, '\n'), c.offered);
  }
}

TEST(CommandLine, FishCompletesCommandsAndOptions) {
  ASSERT_EQ(std::system("command -v fish > /dev/null 2>&1"), 0) << "fish is needed (the Makefile installs it)";
  for (const ShellCase& c : kShellCases) {
    SCOPED_TRACE(c.line);
    tool_test::RunOptions options;
    // The line travels in a variable, so it needs no quoting inside the fish command.
    options.environment = {"TQ_LINE=" + c.line};
    // "; and" runs complete only if the script was sourced without failure, so a broken script
    // can't pass as an empty offer. --no-config keeps the user's fish settings out.
    TqfieldsOutcome o = tool_test::runProgram(
        {"fish", "--no-config", "-c", "source " TQ_BUILD_TOOL_DIR "/tqfields.fish; and complete -C \"$TQ_LINE\""},
        options);
    ASSERT_EQ(o.status, 0) << o.err;
    // Fish must stay silent too: a complaint on standard error fails the case even when the status
    // is 0.
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(sortedLines(o.out, '\t'), c.offered);  // each word, then a tab and its description
  }
}

}  // namespace
