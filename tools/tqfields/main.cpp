// tqfields: the field catalog inspector, a small host program for the field support library.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "Command.h"
#include "Help.h"

#ifndef TQ_VERSION
#define TQ_VERSION "0.0.0"
#endif

namespace {

using TqTool::Command;
using TqTool::CommandRegistry;

// The list of commands, for messages: "info, show, dump, ...".
std::string commandNames() {
  std::string names;
  for (const Command* command : CommandRegistry::instance().commands())
    names += (names.empty() ? "" : ", ") + command->help().name;
  return names;
}

// Says what is wrong with the command line, the usage of the command it was
// meant for and where to read more; the exit status is 2.
int usageError(const CLI::App& program, const CLI::ParseError& error) {
  const CLI::App* command = nullptr;
  // At most one command is accepted on a line, so the last in the list is the only one.
  for (const CLI::App* sub : program.get_subcommands()) command = sub;
  if (!command) {
    std::vector<std::string> rest = program.remaining();
    // A leftover word that does not start with a dash was meant as a command, and an empty
    // argument counts as one too. A leftover option gets the parser's own message instead.
    if (!rest.empty() && (rest[0].empty() || rest[0][0] != '-')) {
      std::fprintf(stderr, "tqfields: unknown command '%s'; the commands are: %s\n", rest[0].c_str(),
                   commandNames().c_str());
      std::fprintf(stderr, "Run 'tqfields --help' for more.\n");
      return TqTool::kExitUsage;
    }
    std::fprintf(stderr, "tqfields: %s\n", error.what());
    std::fprintf(stderr, "Run 'tqfields --help' for more.\n");
    return TqTool::kExitUsage;
  }
  if (const Command* found = CommandRegistry::instance().find(command->get_name()))
    return found->usageError(error.what());
  std::fprintf(stderr, "tqfields %s: %s\n", command->get_name().c_str(), error.what());
  return TqTool::kExitUsage;
}

// Builds the parser from the registry, parses once and then does one thing: prints the man page or
// the completion script, or runs the command named, or info when none is. The commands declare
// their options before the parse and receive the program's own options when they run.
int runProgram(int argc, char** argv) {
  CLI::App program(
      "Loads the field support library the way the host does and inspects it: its catalog of fields, "
      "field codes, formats and units. Options may stand anywhere on the line, before or after the "
      "command and its arguments.",
      "tqfields");
  // Set before the commands are added, since a CLI11 subcommand takes over its parent's formatter
  // when it is made. The app without a parent is the program itself.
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
  program.require_subcommand(0, 1);

  for (Command* command : CommandRegistry::instance().commands()) {
    CLI::App* app = program.add_subcommand(command->help().name, command->help().summary);
    app->fallthrough();  // the program's options after the command's name
    command->declare(*app);
  }

  try {
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version by throwing as well, with the exit code of success;
    // exit() prints the text asked for.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      program.exit(error);
      return TqTool::kExitOk;
    }
    return usageError(program, error);
  }
  // Looked at before a command runs, so with one of these two flags a command on the same line is
  // parsed but not run.
  if (manPage) {
    std::fputs(TqTool::manPage(program, TQ_VERSION).c_str(), stdout);
    return TqTool::kExitOk;
  }
  if (completion) {
    std::fputs(TqTool::bashCompletion(program).c_str(), stdout);
    return TqTool::kExitOk;
  }
  for (const CLI::App* app : program.get_subcommands())
    if (Command* command = CommandRegistry::instance().find(app->get_name())) return command->run(options);
  // A line without a command, such as one with just --base, ends here.
  Command* info = CommandRegistry::instance().find("info");
  return info ? info->run(options) : TqTool::kExitOk;
}

}  // namespace

// Turns a standard exception into one line on standard error and the failure status. Running out
// of memory is caught first, as bad_alloc is a std::exception too.
int main(int argc, char** argv) {
  try {
    return runProgram(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tqfields: out of memory\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tqfields: %s\n", error.what());
  }
  return TqTool::kExitFailure;
}
