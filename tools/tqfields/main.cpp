// tqfields: the field catalog inspector, a small host program for the field support library.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "Help.h"
#include "LintText.h"
#include "ProgramLocale.h"

#ifndef TQ_VERSION
#define TQ_VERSION "0.0.0"
#endif

namespace {

using TqTool::Command;
using TqTool::CommandRegistry;
using TqTool::nearestName;

// The list of commands, for messages: "info, show, dump, ...".
std::string commandNames() {
  std::string names;
  for (const Command* command : CommandRegistry::instance().commands())
    names += (names.empty() ? "" : ", ") + command->help().name;
  return names;
}

std::vector<std::string> commandNameList() {
  std::vector<std::string> names;
  for (const Command* command : CommandRegistry::instance().commands()) names.push_back(command->help().name);
  return names;
}

// "; did you mean 'lint'?" when a command of that name is near the word.
std::string commandSuggestion(const std::string& word) {
  std::optional<std::string> near = nearestName(word, commandNameList());
  return near ? "; did you mean '" + *near + "'?" : std::string(";");
}

// The long and short names of the options of an app ("--json", "-h").
std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional() && option->get_lnames().empty() && option->get_snames().empty()) continue;
    for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
    for (const std::string& s : option->get_snames()) names.push_back("-" + s);
  }
  return names;
}

bool isOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-' && word != "--"; }

// The first word of the line that looks like an option but that neither the
// command nor the program takes, and the nearest name it may have meant.
std::string optionSuggestion(const CLI::App& program, const CLI::App* command, const std::vector<std::string>& args) {
  std::vector<std::string> known = optionNames(program);
  if (command)
    for (const std::string& name : optionNames(*command)) known.push_back(name);
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (!isOptionWord(arg)) continue;
    const std::string name = arg.substr(0, arg.find('='));
    if (std::find(known.begin(), known.end(), name) != known.end()) continue;
    if (std::optional<std::string> near = nearestName(name, known)) return "did you mean '" + *near + "'?";
    return std::string();
  }
  return std::string();
}

// Says what is wrong with the command line, the usage of the command it was
// meant for, the name that was likely meant and where to read more; the exit
// status is 2.
int usageError(const CLI::App& program, const CLI::ParseError& error, const std::vector<std::string>& args) {
  const CLI::App* command = nullptr;
  for (const CLI::App* sub : program.get_subcommands()) command = sub;
  std::string message = error.what();
  const std::string suggestion = optionSuggestion(program, command, args);
  if (!suggestion.empty()) message += "; " + suggestion;
  if (!command) {
    std::vector<std::string> rest = program.remaining();
    if (!rest.empty() && !isOptionWord(rest[0])) {
      std::fprintf(stderr, "tqfields: unknown command '%s'%s the commands are: %s\n", rest[0].c_str(),
                   commandSuggestion(rest[0]).c_str(), commandNames().c_str());
      std::fprintf(stderr, "Run 'tqfields --help' for more.\n");
      return TqTool::kExitUsage;
    }
    std::fprintf(stderr, "tqfields: %s\n", message.c_str());
    std::fprintf(stderr, "Run 'tqfields --help' for more.\n");
    return TqTool::kExitUsage;
  }
  if (const Command* found = CommandRegistry::instance().find(command->get_name())) return found->usageError(message);
  std::fprintf(stderr, "tqfields %s: %s\n", command->get_name().c_str(), message.c_str());
  return TqTool::kExitUsage;
}

// Whether an option of the program or of any command takes a value, so that
// the word after it is that value and not a command.
bool takesValue(const CLI::App& program, const std::string& word) {
  if (word.find('=') != std::string::npos) return false;
  auto in = [&word](const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
      if (option->get_positional() && option->get_lnames().empty() && option->get_snames().empty()) continue;
      if (option->get_items_expected_min() == 0) continue;
      for (const std::string& l : option->get_lnames())
        if (word == "--" + l) return true;
      for (const std::string& s : option->get_snames())
        if (word == "-" + s) return true;
    }
    return false;
  };
  if (in(program)) return true;
  for (const CLI::App* sub : program.get_subcommands([](const CLI::App*) { return true; }))
    if (in(*sub)) return true;
  return false;
}

// The arguments with the command's options that stand before its name moved
// after it, where the parser takes them: "--json units" is "units --json".
// The program's own options stay where they are.
std::vector<std::string> arranged(const CLI::App& program, const std::vector<std::string>& args) {
  const std::vector<std::string> own = optionNames(program);
  std::size_t at = 0;
  while (at < args.size() && isOptionWord(args[at])) at += takesValue(program, args[at]) ? 2 : 1;
  if (at >= args.size() || !CommandRegistry::instance().find(args[at])) return args;
  std::vector<std::string> before;
  std::vector<std::string> moved;
  for (std::size_t i = 0; i < at; ++i) {
    const std::string& word = args[i];
    const bool global = std::find(own.begin(), own.end(), word.substr(0, word.find('='))) != own.end();
    const bool valued = takesValue(program, word);
    std::vector<std::string>& into = global ? before : moved;
    into.push_back(word);
    if (valued && i + 1 < at) into.push_back(args[++i]);
  }
  before.push_back(args[at]);
  before.insert(before.end(), moved.begin(), moved.end());
  before.insert(before.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  return before;
}

// Ends the output: a write to standard output that failed (a full disk, a
// closed pipe) is an error with the system's reason, exit status 2.
int finishOutput(int status) {
  errno = 0;
  std::cout.flush();  // through standard output's own buffer, which it flushes
  const bool flushed = std::fflush(stdout) == 0;
  const int reason = errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return status;
  if (reason != 0)
    std::fprintf(stderr, "tqfields: cannot write to standard output: %s\n", std::strerror(reason));
  else
    std::fprintf(stderr, "tqfields: cannot write to standard output: a write failed\n");
  return TqTool::kExitUsage;
}

int runProgram(int argc, char** argv) {
  CLI::App program(
      "Loads the field support library the way the host does and inspects it: its catalog of fields, "
      "field codes, formats and units. Options may stand anywhere on the line, before or after the "
      "command and its arguments.",
      "tqfields");
  program.formatter_fn([](const CLI::App* app, std::string, CLI::AppFormatMode) {
    if (!app->get_parent()) return TqTool::programHelp(*app);
    const Command* command = CommandRegistry::instance().find(app->get_name());
    return command ? TqTool::commandHelp(*app, command->help()) : std::string();
  });
  program.set_help_flag("-h,--help", "this help; after a command, the command's help");
  program.set_version_flag("--version", "tqfields " TQ_VERSION, "the program's name and version");
  TqTool::GlobalOptions options;
  program
      .add_option("--base", options.baseFolder,
                  "the folder that holds Support/TqFields.fdc (default: the data installed with the program, "
                  "../share/tqfields beside its bin folder)")
      ->type_name("DIR");
  bool manPage = false;
  bool completion = false;
  // For the build: the man page and the completion script.
  program.add_flag("--man", manPage)->group("");
  program.add_flag("--bash-completion", completion)->group("");
  bool zshCompletion = false;
  bool fishCompletion = false;
  program.add_flag("--zsh-completion", zshCompletion)->group("");
  program.add_flag("--fish-completion", fishCompletion)->group("");
  program.require_subcommand(0, 1);

  for (Command* command : CommandRegistry::instance().commands()) {
    CLI::App* app = program.add_subcommand(command->help().name, command->help().summary);
    app->fallthrough();  // the program's options after the command's name
    command->declare(*app);
  }

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  args = arranged(program, args);
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    program.parse(reversed);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      // Help and version through standard output's own buffer, whose failure
      // finishOutput() reports with the system's reason.
      std::ostringstream text;
      program.exit(error, text, text);
      std::fputs(text.str().c_str(), stdout);
      return TqTool::kExitOk;
    }
    return usageError(program, error, args);
  }
  if (manPage) {
    std::fputs(TqTool::manPage(program, TQ_VERSION).c_str(), stdout);
    return TqTool::kExitOk;
  }
  if (completion || zshCompletion || fishCompletion) {
    const std::string script = completion      ? TqTool::bashCompletion(program)
                               : zshCompletion ? TqTool::zshCompletion(program)
                                               : TqTool::fishCompletion(program);
    std::fputs(script.c_str(), stdout);
    return TqTool::kExitOk;
  }
  for (const CLI::App* app : program.get_subcommands())
    if (Command* command = CommandRegistry::instance().find(app->get_name())) return command->run(options);
  Command* info = CommandRegistry::instance().find("info");
  return info ? info->run(options) : TqTool::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  int status = TqTool::kExitFailure;
  try {
    TqTool::useEnvironmentLocale();
    status = runProgram(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tqfields: out of memory\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tqfields: %s\n", error.what());
  }
  return finishOutput(status);
}
