// The help of tqfields, its man page text and its shell completion scripts.
#include "Help.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sstream>

#ifndef TQ_MAN_DATE
// Builds the help texts, the man page and the bash, zsh and fish completion scripts as strings.
// They draw on two sources: the command registry for names, summaries, examples and exit statuses,
// and the CLI::App tree for the options. The man page and the scripts walk the registry in its
// order, look up the app of each command by name and leave out a command that has none. Terminal
// text passes through wrap and list, while roff and shell text pass through their own escaping
// helpers. Nothing is kept between calls or written out here; the caller gets the finished text.
#define TQ_MAN_DATE ""
#endif

namespace TqTool {

namespace {

// Counts the indent as well: a description that starts at column 24 has 56 columns left for its
// words.
constexpr std::size_t kWidth = 80;
// An upper limit: termColumn moves a list of short terms further left. With two columns before the
// term and two after it, a term of up to 20 characters shares the line with its description.
constexpr std::size_t kTermColumn = 24;  // where descriptions begin in a list

// Words of `text` filled into lines of `width` columns, each line after
// `indent`; a line break in the text starts a new line.
std::string wrap(const std::string& text, std::size_t indent, std::size_t width = kWidth) {
  std::string out;
  std::string pad(indent, ' ');
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    std::string current;
    while (words >> word) {
      // The 1 is the space before the word. With indent 24 and 40 characters gathered, a word of
      // 15 makes 80 and still fits, while one of 16 starts a new line. The test for an empty line
      // lets a word longer than the width stand whole on its own line without a blank line before
      // it.
      if (!current.empty() && indent + current.size() + 1 + word.size() > width) {
        out += pad + current + "\n";
        current.clear();
      }
      current += (current.empty() ? "" : " ") + word;
    }
    // A line without words stays a bare line break, with no trailing spaces from the padding. An
    // empty text has no lines, so wrap returns an empty string for it.
    out += current.empty() ? "\n" : pad + current + "\n";
  }
  return out;
}

// Paragraphs separated by blank lines, each wrapped.
std::string paragraphs(const std::string& text, std::size_t indent) {
  std::string out;
  std::size_t start = 0;
  // The comparison includes the size itself: a text that ends in a blank line leaves start there,
  // where find and substr are still valid and give an empty last paragraph.
  while (start <= text.size()) {
    std::size_t end = text.find("\n\n", start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!out.empty()) out += "\n";
    out += wrap(paragraph, indent);
    if (end == std::string::npos) break;
    // Steps over both line breaks: in "a\n\nb" they are found at 1 and the next paragraph starts
    // at 3.
    start = end + 2;
  }
  return out;
}

// One entry of a list: the term, then its description from `column` on (on
// the next line when the term is too long).
std::string listEntry(const std::string& term, const std::string& description, std::size_t column) {
  std::string out = "  " + term;
  // Has to come before the cut below: wrap gives an empty string for an empty description, and
  // substr past its end would throw.
  if (description.empty()) return out + "\n";
  if (out.size() + 2 > column) return out + "\n" + wrap(description, column);
  std::string wrapped = wrap(description, column);
  // The first wrapped line begins with `column` spaces, and the term takes the place of as many as
  // it is long. With column 14, "  -h, --help" is 12 characters, so two spaces remain as the gap.
  // The test above ensures that the term never reaches beyond the padding.
  return out + wrapped.substr(out.size());
}

// Where the descriptions of a list of terms begin: two columns after the
// longest term, but no further than kTermColumn.
std::size_t termColumn(const std::vector<std::string>& terms) {
  std::size_t longest = 0;
  for (const std::string& term : terms) longest = std::max(longest, term.size());
  // The 4 is two columns before a term and two after it: a longest term of 10 characters gives
  // column 14, one of 30 is held at 24.
  return std::min(longest + 4, kTermColumn);
}

// A list of terms and their descriptions.
std::string list(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> terms;
  for (const auto& entry : entries) terms.push_back(entry.first);
  const std::size_t column = termColumn(terms);
  std::string out;
  for (const auto& [term, description] : entries) out += listEntry(term, description, column);
  return out;
}

// An option as help lists it: "-h, --help", "--base DIR"; a positional by its name.
std::string optionTerm(const CLI::Option& option) {
  // An option that has flags besides its positional name is listed by its flags, so this path is
  // for those with no flag at all.
  if (option.get_positional() && option.get_lnames().empty() && option.get_snames().empty()) {
    std::string name = option.get_name(true, false);
    // The dots mark an argument that takes more than one value, as FILE... does.
    return option.get_items_expected_max() > 1 ? name + "..." : name;
  }
  std::string term;
  for (const std::string& s : option.get_snames()) term += (term.empty() ? "-" : ", -") + s;
  for (const std::string& l : option.get_lnames()) term += (term.empty() ? "--" : ", --") + l;
  // A flag expects no value, so its minimum is 0 and no type name follows it.
  if (option.get_items_expected_min() > 0) term += " " + option.get_type_name();
  return term;
}

// CLI11 hides an option from its help when the group is the empty string; the lists made here keep
// to the same rule.
bool shown(const CLI::Option* option) { return !option->get_group().empty(); }

bool isHelpOrVersion(const CLI::Option* option) {
  for (const std::string& l : option->get_lnames())
    if (l == "help" || l == "version") return true;
  return false;
}

// The arguments (positionals) or the options of an app; `globalsOnly` leaves
// out help and version, which a command's help lists as its own.
std::string optionList(const CLI::App& app, bool positionals, bool globalsOnly = false) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const CLI::Option* option : app.get_options()) {
    // nonpositional() is true for an option with a short or long flag. So `positionals` set to
    // true keeps the options without flags, and false keeps the others; none appears in both
    // lists.
    if (!shown(option) || (option->nonpositional() == positionals)) continue;
    if (globalsOnly && isHelpOrVersion(option)) continue;
    entries.push_back({optionTerm(*option), option->get_description()});
  }
  return list(entries);
}

std::string exitStatusList(const std::vector<std::pair<int, std::string>>& statuses) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [status, meaning] : statuses) entries.push_back({std::to_string(status), meaning});
  return list(entries);
}

// Used by programHelp and manPage alike, so that both give the same meanings.
const std::vector<std::pair<int, std::string>> kProgramExitStatuses = {
    {kExitOk, "success"},
    {kExitFailure, "findings (lint), nothing found, or a failure; each command's help says which"},
    {kExitUsage,
     "a command line that cannot be run (an unknown command or option, a missing or wrong argument), a file "
     "that cannot be read (missing, unreadable, a folder), or output that cannot be written (a full disk)"},
};

// The environment variables the program reads.
const std::vector<std::pair<std::string, std::string>> kEnvironment = {
    {"LC_ALL, LC_CTYPE, LC_COLLATE, LANG",
     "the locale whose letter case and collation the names of the catalog follow, so that accented, Greek and "
     "Cyrillic names match in either case; where they name only the classic locale (C, POSIX) or none, C.UTF-8 is "
     "used. Numbers, dates "
     "and messages are written as in the classic locale whatever they say."},
    {"TQHOST_CLOCK",
     "a fixed local time for the host's clock, as 2026-03-14, 2026-03-14 09:30 or 2026-03-14T09:30:15, that "
     "date and time fields show instead of the present time; unset, empty or not such a time: the system's "
     "clock."},
    {"TERM", "the type of the terminal that tqfields edit draws on."},
};

// Plain text without markup, because programHelp sends it through wrap and manPage through
// roffParagraphs.
const char* const kJsonStability =
    "The JSON shapes that the commands' help describes are stable within a minor version: a later release of the "
    "same minor version may add members to an object, but renames or removes none and changes the type of none.";

// Lists what the registry holds without asking whether the app has a subcommand of that name,
// unlike the man page and the completion scripts.
std::string commandList() {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const Command* command : CommandRegistry::instance().commands())
    entries.push_back({command->help().name, command->help().summary});
  return list(entries);
}

// A summary as a sentence: "Prints the records." from "prints the records".
std::string sentence(const std::string& summary) {
  std::string text = summary;
  // The range is tested by hand, so the locale plays no part, and a summary that starts with a
  // capital, a digit or a sign keeps its first character.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// The body of a command's help, after its usage line.
std::string commandBody(const CLI::App& command, const CommandHelp& help, std::size_t indent) {
  const std::string pad(indent, ' ');
  // An empty body drops the title too, so the calls below need not ask whether a command has
  // arguments, tables or examples. Blank lines get no padding.
  auto section = [&](const std::string& title, const std::string& body) {
    if (body.empty()) return std::string();
    std::string indented;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) indented += (line.empty() ? "" : pad) + line + "\n";
    return "\n" + pad + title + ":\n" + indented;
  };
  std::string out;
  if (!help.description.empty()) out += "\n" + paragraphs(help.description, indent);
  out += section("Arguments", optionList(command, true));
  out += section("Options", optionList(command, false));
  // An app without a parent has no global options to add.
  const CLI::App* program = command.get_parent();
  if (program) out += section("Global options", optionList(*program, false, true));
  for (const auto& [title, table] : help.tables) out += section(title, table);
  std::string examples;
  for (const std::string& example : help.examples) examples += "  " + example + "\n";
  // Without examples the plural title is chosen, but section drops it along with the empty body.
  out += section(help.examples.size() == 1 ? "Example" : "Examples", examples);
  out += section("Exit status", exitStatusList(help.exitStatuses));
  if (!help.json.empty()) out += section("JSON output (--json)", paragraphs(help.json, 2));
  return out;
}

// The words a completion offers for the options of an app; `globalsOnly`
// leaves out help and version, which every command offers as its own.
std::string optionWords(const CLI::App& app, bool globalsOnly = false) {
  // Takes long names only, separated by spaces as compgen -W wants them: "--json --help".
  std::string words;
  for (const CLI::Option* option : app.get_options()) {
    if (!shown(option) || (globalsOnly && isHelpOrVersion(option))) continue;
    for (const std::string& l : option->get_lnames()) words += (words.empty() ? "--" : " --") + l;
  }
  return words;
}

// Options whose value is a file or a folder, as a case pattern ("--base|--file").
std::string optionsTaking(const CLI::App& app, const std::string& typeName) {
  // Stays empty when no option matches. The caller has to test for that, since a case arm without
  // a pattern is a syntax error in the shell.
  std::string pattern;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional() || option->get_items_expected_min() == 0 || option->get_type_name() != typeName)
      continue;
    for (const std::string& l : option->get_lnames()) pattern += (pattern.empty() ? "--" : "|--") + l;
  }
  return pattern;
}

const CLI::App* subcommandNamed(const CLI::App& program, const std::string& name) {
  // The filter matters beyond the name: with one, CLI11 searches the subcommands that the app
  // declares; without one, it returns those parsed from the command line.
  std::vector<const CLI::App*> found =
      program.get_subcommands([&name](const CLI::App* app) { return app->get_name() == name; });
  return found.empty() ? nullptr : found.front();
}

// The type name FILE on a positional is what makes all three scripts offer file names for a
// command.
bool takesFiles(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options())
    if (option->get_positional() && option->get_type_name() == "FILE") return true;
  return false;
}

// A text as roff shows it: backslashes and minus signs escaped, and a line
// that would begin with a control character kept as text.
std::string roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // \& prints nothing but takes the first place on the line, where roff would read a request:
    // ".nf" in an example becomes "\&.nf" and stays text. lineStart begins as true because callers
    // put the text at the start of a line too.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    // A bare minus may be set as a typographic hyphen, so --base is written \-\-base and can be
    // searched for and copied as typed.
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

std::string roffParagraphs(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\n\n", start);
    // Single line breaks inside a paragraph stay in the text; roff fills the lines itself.
    out += ".PP\n" + roff(text.substr(start, end == std::string::npos ? std::string::npos : end - start)) + "\n";
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}

std::string roffOptions(const CLI::App& app, bool positionals) {
  std::string out;
  for (const CLI::Option* option : app.get_options()) {
    if (!shown(option) || (option->nonpositional() == positionals)) continue;
    // The line after .TP is the tag and what follows is its indented body, so the term has to stay
    // on one line.
    out += ".TP\n\\fB" + roff(optionTerm(*option)) + "\\fR\n" + roff(option->get_description()) + "\n";
  }
  return out;
}

std::string roffStatuses(const std::vector<std::pair<int, std::string>>& statuses) {
  std::string out;
  for (const auto& [status, meaning] : statuses)
    out += ".TP\n.B " + std::to_string(status) + "\n" + roff(meaning) + "\n";
  return out;
}

// A text in single quotes for the shell: zsh and sh close the quote, escape
// it and open it again; fish escapes the quote and the backslash inside.
std::string shQuoted(const std::string& text) {
  std::string out = "'";
  // Turns it's into 'it'\''s', which the shell joins to one word again.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string fishQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Turns it's into 'it\'s'. The backslash needs the same care, since one at the end of the text
    // would otherwise escape the closing quote.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// The long options of the program and of every command that take a value,
// with the kind of value (DIR, FILE, ...), each once.
std::vector<std::pair<std::string, std::string>> valuedOptions(const CLI::App& program) {
  std::vector<std::pair<std::string, std::string>> found;
  auto add = [&found](const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
      if (option->get_positional() || option->get_items_expected_min() == 0) continue;
      for (const std::string& l : option->get_lnames()) {
        std::pair<std::string, std::string> entry{"--" + l, option->get_type_name()};
        // Name and kind are compared together, so a name declared with two kinds stays in the list
        // twice. The order then counts: the zsh case and fish's valueSpec take the first match,
        // and the program's options are added first.
        if (std::find(found.begin(), found.end(), entry) == found.end()) found.push_back(entry);
      }
    }
  };
  add(program);
  // The filter accepts everything, but it is needed: without it only the subcommands parsed from
  // the command line would come back.
  for (const CLI::App* sub : program.get_subcommands([](const CLI::App*) { return true; })) add(*sub);
  return found;
}

std::string joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : separator) + word;
  return out;
}

// The shown options of an app, as --name and description.
std::vector<std::pair<std::string, std::string>> shownOptions(const CLI::App& app, bool globalsOnly = false) {
  std::vector<std::pair<std::string, std::string>> options;
  for (const CLI::Option* option : app.get_options()) {
    if (!shown(option) || option->get_positional() || (globalsOnly && isHelpOrVersion(option))) continue;
    // The name goes in without its dashes: zshCompletion puts them in front, and fish wants the
    // bare name after -l.
    for (const std::string& l : option->get_lnames()) options.push_back({l, option->get_description()});
  }
  return options;
}

}  // namespace

std::string usageLine(const CommandHelp& help) {
  // manPage cuts the 7 characters of "Usage: " off this line for its headings, so a change to that
  // word has to be made there as well.
  std::string line = "Usage: tqfields [--base DIR] " + help.name;
  if (!help.synopsis.empty()) line += " " + help.synopsis;
  return line;
}

std::string programHelp(const CLI::App& program) {
  // wrap and the lists end their last line themselves, so the single line break before each title
  // makes the blank line between sections.
  std::string out =
      "Usage: tqfields [--base DIR] COMMAND [ARGS...]\n"
      "  or:  tqfields --help | --version\n"
      "\n" +
      wrap(program.get_description(), 0) + "\nOptions:\n" + optionList(program, false) + "\nCommands:\n" +
      commandList() + "\n" +
      wrap(
          "Without a command, tqfields runs info. 'tqfields COMMAND --help' (or 'tqfields help COMMAND') "
          "describes a command, with examples, its exit statuses and the shape of its JSON output. " +
              std::string(kJsonStability),
          0) +
      "\nEnvironment:\n" + list(kEnvironment) + "\nExit status:\n" + exitStatusList(kProgramExitStatuses);
  return out;
}

std::string commandHelp(const CLI::App& command, const CommandHelp& help) {
  std::string out = usageLine(help) + "\n";
  out += "\n" + wrap(sentence(help.summary), 0);
  return out + commandBody(command, help, 0);
}

std::string manPage(const CLI::App& program, const std::string& version) {
  std::string out =
      ".TH TQFIELDS 1 \"" + std::string(TQ_MAN_DATE) + "\" \"tqfields " + roff(version) + "\" \"User Commands\"\n";
  out += ".SH NAME\ntqfields \\- inspect and lint the field catalog of the field support library\n";
  out +=
      ".SH SYNOPSIS\n.B tqfields\n[\\fB\\-\\-base\\fR \\fIDIR\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR...]\n.br\n"
      ".B tqfields\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
  out += ".SH DESCRIPTION\n" + roffParagraphs(program.get_description()) +
         ".PP\nWithout a command, tqfields runs \\fBinfo\\fR.\n";
  out += ".SH OPTIONS\n" + roffOptions(program, false);
  out += ".SH COMMANDS\n";
  for (const Command* command : CommandRegistry::instance().commands()) {
    const CLI::App* app = subcommandNamed(program, command->help().name);
    if (!app) continue;
    const CommandHelp& help = command->help();
    // substr(7) drops "Usage: ", so that the heading begins with the program's name.
    out += ".SS \"" + roff(usageLine(help).substr(7)) + "\"\n" + roffParagraphs(sentence(help.summary));
    if (!help.description.empty()) out += roffParagraphs(help.description);
    // Gathered first so that a command without arguments gets no title. Each .RS is paired with an
    // .RE, or the indent would carry over into the sections after it.
    std::string arguments = roffOptions(*app, true);
    if (!arguments.empty()) out += ".PP\nArguments:\n.RS\n" + arguments + ".RE\n";
    out += ".PP\nOptions:\n.RS\n" + roffOptions(*app, false) + ".RE\n";
    // .nf turns off the filling of lines, which would run the rows of a table together into a
    // paragraph; .fi turns it on again. The examples below are set the same way.
    for (const auto& [title, table] : help.tables)
      out += ".PP\n" + roff(title) + ":\n.RS\n.nf\n" + roff(table) + ".fi\n.RE\n";
    out += ".PP\n" + std::string(help.examples.size() == 1 ? "Example" : "Examples") + ":\n.RS\n.nf\n";
    for (const std::string& example : help.examples) out += roff(example) + "\n";
    out += ".fi\n.RE\n.PP\nExit status:\n.RS\n" + roffStatuses(help.exitStatuses) + ".RE\n";
    if (!help.json.empty())
      out += ".PP\nJSON output (\\fB\\-\\-json\\fR):\n.RS\n" + roffParagraphs(help.json) + ".RE\n";
  }
  out += ".SH \"JSON OUTPUT\"\n" + roffParagraphs(kJsonStability);
  out += ".SH \"EXIT STATUS\"\n" + roffStatuses(kProgramExitStatuses);
  out += ".SH ENVIRONMENT\n";
  for (const auto& [names, meaning] : kEnvironment) out += ".TP\n.B " + roff(names) + "\n" + roff(meaning) + "\n";
  out +=
      ".SH FILES\n.TP\n.I ../share/tqfields/Support/TqFields.fdc\n"
      "The bundled field catalog, beside the program's bin folder: the catalog of the default base folder. "
      "\\fB\\-\\-base\\fR \\fIDIR\\fR names another base folder, whose \\fISupport/TqFields.fdc\\fR is read "
      "instead.\n.TP\n.I TqFieldRes.dll\nThe library's resource module, found beside the library; "
      "\\fBtqfields info\\fR says whether it was found.\n";
  out += ".SH \"SEE ALSO\"\n.BR xmllint (1)\n";
  return out;
}

std::string bashCompletion(const CLI::App& program) {
  std::string commands;
  std::string perCommand;
  for (const Command* command : CommandRegistry::instance().commands()) {
    const CLI::App* app = subcommandNamed(program, command->help().name);
    if (!app) continue;
    const std::string& name = command->help().name;
    commands += (commands.empty() ? "" : " ") + name;
    // One arm of the script's case, such as: lint) options="--json --help"; files=1 ;; It sets
    // what the end of the script offers once the command is known.
    perCommand +=
        "    " + name + ") options=\"" + optionWords(*app) + "\"; files=" + (takesFiles(*app) ? "1" : "0") + " ;;\n";
  }
  std::string folders = optionsTaking(program, "DIR");
  std::string out =
      "# bash completion for tqfields: its commands, their options, and files or\n"
      "# folders where an argument names one.\n"
      "_tqfields() {\n"
      "  local cur prev command word i\n"
      "  cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
      "  prev=\"\"\n"
      "  [ \"$COMP_CWORD\" -gt 0 ] && prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "  COMPREPLY=()\n"
      "  case \"$prev\" in\n";
  // When the word before the cursor is such an option, the current word is its value: only folders
  // are offered, and the script returns before it looks for a command.
  if (!folders.empty()) out += "    " + folders + ") mapfile -t COMPREPLY < <(compgen -d -- \"$cur\"); return 0 ;;\n";
  out +=
      "  esac\n"
      "  command=\"\"\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    word=\"${COMP_WORDS[i]}\"\n"
      "    case \"$word\" in\n";
  // Steps over the option's value, which would otherwise pass for the command. In "tqfields --base
  // lib lint", i goes from 1 to 2 here and to 3 by the loop, where lint is found.
  if (!folders.empty()) out += "      " + folders + ") ((i++)) ;;\n";
  // The first word that is not an option is the command and ends the search, so later arguments
  // cannot replace it. Without a command the command names are offered. After one, a dash brings
  // its own options and the global ones, less help and version. The last return 0 keeps the
  // function from reporting failure when files is 0.
  out +=
      "      -*) ;;\n"
      "      *) command=\"$word\"; break ;;\n"
      "    esac\n"
      "  done\n"
      "  local options=\"\" files=0\n"
      "  case \"$command\" in\n"
      "    \"\") options=\"" +
      optionWords(program) + "\" ;;\n" + perCommand +
      "  esac\n"
      "  if [ -z \"$command\" ] && [[ \"$cur\" != -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"" +
      commands +
      "\" -- \"$cur\")\n"
      "    return 0\n"
      "  fi\n"
      "  if [[ \"$cur\" == -* ]]; then\n"
      "    [ -n \"$command\" ] && options=\"$options " +
      optionWords(program, true) +
      "\"\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
      "    return 0\n"
      "  fi\n"
      "  [ \"$files\" = 1 ] && mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "  return 0\n"
      "}\n"
      "complete -o filenames -F _tqfields tqfields\n";
  return out;
}

std::string zshCompletion(const CLI::App& program) {
  const std::vector<std::pair<std::string, std::string>> valued = valuedOptions(program);
  std::vector<std::string> valuedNames;
  for (const auto& [name, type] : valued) valuedNames.push_back(name);
  // The #compdef line has to come first, since compinit reads it there to tie the file to
  // tqfields. What follows is the body of an autoloaded function and so may use local and return.
  std::string out =
      "#compdef tqfields\n"
      "# zsh completion for tqfields: its commands, their options, and files or\n"
      "# folders where an argument names one.\n"
      "local command= i files=0\n"
      "local -a commands descriptions options\n"
      "case ${words[CURRENT-1]} in\n";
  // The kind of value picks the action: folders for DIR, files for FILE, and for others the
  // shell's empty command ":", which offers nothing. Each arm returns, so a value is not completed
  // as a command or an option.
  for (const auto& [name, type] : valued)
    out += "  " + name + ") " + (type == "DIR" ? "_files -/" : type == "FILE" ? "_files" : ":") + "; return ;;\n";
  // Arrays in zsh count from 1, so words[1] is the program and the search starts at 2, where the
  // bash script starts at 1.
  out +=
      "esac\n"
      "for (( i = 2; i < CURRENT; i++ )); do\n"
      "  case ${words[i]} in\n";
  if (!valuedNames.empty()) out += "    " + joined(valuedNames, "|") + ") (( i++ )) ;;\n";
  out +=
      "    -*) ;;\n"
      "    *) command=${words[i]}; break ;;\n"
      "  esac\n"
      "done\n"
      "if [[ -z $command && ${words[CURRENT]} != -* ]]; then\n"
      "  commands=(";
  std::string descriptions;
  std::string perCommand;
  std::vector<std::string> names;
  for (const Command* command : CommandRegistry::instance().commands()) {
    const CLI::App* app = subcommandNamed(program, command->help().name);
    if (!app) continue;
    const std::string& name = command->help().name;
    names.push_back(name);
    // compadd matches descriptions to commands by position, so a name and its description have to
    // be added in the same pass. Name and summary are quoted together to make one array element.
    descriptions += (descriptions.empty() ? "" : " ") + shQuoted(name + " -- " + command->help().summary);
    std::vector<std::string> options;
    for (const auto& [option, description] : shownOptions(*app)) options.push_back("--" + option);
    perCommand +=
        "  " + name + ") options=(" + joined(options, " ") + ") files=" + (takesFiles(*app) ? "1" : "0") + " ;;\n";
  }
  std::vector<std::string> globals;
  for (const auto& [option, description] : shownOptions(program)) globals.push_back("--" + option);
  // Used once a command is on the line, in addition to that command's own options; help and
  // version are left out so that they are not offered twice.
  std::vector<std::string> commandGlobals;
  for (const auto& [option, description] : shownOptions(program, true)) commandGlobals.push_back("--" + option);
  out += joined(names, " ") + ")\n  descriptions=(" + descriptions +
         ")\n"
         "  compadd -l -d descriptions -a commands\n"
         "  return\n"
         "fi\n"
         "case $command in\n"
         "  '') options=(" +
         joined(globals, " ") + ") ;;\n" + perCommand +
         "esac\n"
         "if [[ ${words[CURRENT]} == -* ]]; then\n"
         "  [[ -n $command ]] && options+=(" +
         joined(commandGlobals, " ") +
         ")\n"
         "  compadd -a options\n"
         "  return\n"
         "fi\n"
         "(( files )) && _files\n"
         "return 0\n";
  return out;
}

std::string fishCompletion(const CLI::App& program) {
  const std::vector<std::pair<std::string, std::string>> valued = valuedOptions(program);
  std::vector<std::string> valuedNames;
  for (const auto& [name, type] : valued) valuedNames.push_back(name);
  // commandline -opc gives the words before the cursor without the one being typed, and the
  // program's name is then removed. __tqfields_command prints the first word that is neither an
  // option nor an option's value and fails when there is none; the two functions after it build
  // their conditions on that.
  std::string out =
      "# fish completion for tqfields: its commands, their options, and files or\n"
      "# folders where an argument names one.\n"
      "\n"
      "# The command on the line so far, the values of options left out.\n"
      "function __tqfields_command\n"
      "    set -l words (commandline -opc)\n"
      "    set -e words[1]\n"
      "    set -l skip 0\n"
      "    for word in $words\n"
      "        if test $skip = 1\n"
      "            set skip 0\n"
      "            continue\n"
      "        end\n"
      "        switch $word\n";
  // Has to stand before the '-*' arm, since fish runs the first case that matches. The next word
  // is then dropped, so "--base lib lint" gives lint.
  if (!valuedNames.empty()) out += "            case " + joined(valuedNames, " ") + "\n                set skip 1\n";
  out +=
      "            case '-*'\n"
      "            case '*'\n"
      "                echo $word\n"
      "                return 0\n"
      "        end\n"
      "    end\n"
      "    return 1\n"
      "end\n"
      "\n"
      "function __tqfields_needs_command\n"
      "    not __tqfields_command >/dev/null\n"
      "end\n"
      "\n"
      "function __tqfields_using\n"
      "    set -l command (__tqfields_command)\n"
      "    test \"$command\" = \"$argv[1]\"\n"
      "end\n"
      "\n"
      "complete -c tqfields -f\n";
  // Names in `valued` have their dashes, while callers pass them without. -x asks for a value and
  // offers no file names; -r -F asks for one and offers them. A flag is not found and gets an
  // empty string, so fish expects no value after it.
  auto valueSpec = [&valued](const std::string& name) {
    for (const auto& [option, type] : valued) {
      if (option != "--" + name) continue;
      if (type == "DIR") return std::string(" -x -a '(__fish_complete_directories (commandline -ct))'");
      if (type == "FILE") return std::string(" -r -F");
      return std::string(" -x");
    }
    return std::string();
  };
  // These lines carry no condition, so the global options are offered both before and after a
  // command.
  for (const auto& [option, description] : shownOptions(program, true))
    out += "complete -c tqfields -l " + option + valueSpec(option) + " -d " + fishQuoted(description) + "\n";
  // The program's own help and version are offered only until a command is on the line; from then
  // on the command's options take over.
  for (const CLI::Option* option : program.get_options())
    if (shown(option) && isHelpOrVersion(option))
      for (const std::string& l : option->get_lnames())
        out += "complete -c tqfields -n __tqfields_needs_command -l " + l + " -d " +
               fishQuoted(option->get_description()) + "\n";
  for (const Command* command : CommandRegistry::instance().commands()) {
    const CLI::App* app = subcommandNamed(program, command->help().name);
    if (!app) continue;
    const std::string& name = command->help().name;
    out += "complete -c tqfields -n __tqfields_needs_command -a " + name + " -d " +
           fishQuoted(command->help().summary) + "\n";
    // Quoted as a whole because -n takes its condition as a single argument.
    const std::string when = " -n " + fishQuoted("__tqfields_using " + name);
    for (const auto& [option, description] : shownOptions(*app))
      out +=
          "complete -c tqfields" + when + " -l " + option + valueSpec(option) + " -d " + fishQuoted(description) + "\n";
    // Brings file names back for this command, after the general -f line has turned them off for
    // tqfields.
    if (takesFiles(*app)) out += "complete -c tqfields" + when + " -F\n";
  }
  return out;
}

}  // namespace TqTool
