// tqfields help [COMMAND]: the program's help, or one command's.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "Help.h"
#include "LintText.h"

namespace {

using namespace TqTool;

// Prints the program's help or one command's, taking the names it can suggest from the
// CommandRegistry and a command's own text from its CLI11 subcommand. declare must be called with
// an app already attached to its parent, because run works on the parent.
class HelpCommand final : public Command {
public:
  HelpCommand()
      : Command({
            .name = "help",
            .synopsis = "[COMMAND]",
            .summary = "the program's help, or a command's",
            .description = "Prints the help of COMMAND, as 'tqfields COMMAND --help' does, or the program's help "
                           "without one.",
            .examples = {"tqfields help lint"},
            .exitStatuses = {{kExitOk, "the help was printed"},
                             {kExitUsage,
                              "a usage error, such as an unknown command, or output that cannot be written"}},
            .json = "",
            .rank = 100,
        }) {}

  void declare(CLI::App& app) override {
    // The app passed in is the help subcommand; its parent is the whole program, from which run
    // reaches the other subcommands.
    program_ = app.get_parent();
    app.add_option("COMMAND", topic_, "the command to describe")->type_name("COMMAND");
  }

  int run(const GlobalOptions&) override {
    if (topic_.empty()) {
      // Not program_->help(), which would describe the command chosen: this one.
      std::fputs(programHelp(*program_).c_str(), stdout);
      return kExitOk;
    }
    // Checked in the registry first, because get_subcommand throws on a name that it does not
    // know. This way the user gets a usage error with a suggestion.
    const Command* command = CommandRegistry::instance().find(topic_);
    if (!command) {
      std::vector<std::string> names;
      for (const Command* each : CommandRegistry::instance().commands()) names.push_back(each->help().name);
      std::optional<std::string> near = nearestName(topic_, names);
      // The suggestion is added only when nearestName finds one: for "lnit" with "lint" as the
      // nearest name, the text is "unknown command 'lnit'; did you mean 'lint'?".
      return usageError("unknown command '" + topic_ + "'" + (near ? "; did you mean '" + *near + "'?" : ""));
    }
    std::fputs(program_->get_subcommand(topic_)->help().c_str(), stdout);
    return kExitOk;
  }

private:
  // Not owned; it points to the parent app and is null until declare has run.
  const CLI::App* program_ = nullptr;
  std::string topic_;
};

const Registration<HelpCommand> registration;

}  // namespace
