// The registry of the commands of tqfields.
#include "Command.h"

#include <algorithm>
#include <cstdio>

#include "Help.h"

namespace TqTool {

// Collects the commands that register themselves at start-up and hands them out sorted or by name.
// The registry owns the commands; commands() and find() return plain pointers that callers must
// not delete. usageError is the shared ending for a bad command line: message, usage line and a
// hint go to standard error, and the usage status is returned.
int Command::usageError(const std::string& message) const {
  std::fprintf(stderr, "tqfields %s: %s\n%s\nRun 'tqfields %s --help' for more.\n", help_.name.c_str(), message.c_str(),
               usageLine(help_).c_str(), help_.name.c_str());
  return kExitUsage;
}

CommandRegistry& CommandRegistry::instance() {
  // Built on first use, so Registration objects in other source files can reach it during start-up
  // whatever order they are constructed in.
  static CommandRegistry registry;
  return registry;
}

void CommandRegistry::add(std::unique_ptr<Command> command) { commands_.push_back(std::move(command)); }

std::vector<Command*> CommandRegistry::commands() const {
  std::vector<Command*> list;
  list.reserve(commands_.size());
  for (const auto& command : commands_) list.push_back(command.get());
  // Registration order across source files is not fixed, so the list is sorted on each call. The
  // name settles equal ranks, which keeps the order the same from run to run.
  std::sort(list.begin(), list.end(), [](const Command* a, const Command* b) {
    if (a->help().rank != b->help().rank) return a->help().rank < b->help().rank;
    return a->help().name < b->help().name;
  });
  return list;
}

Command* CommandRegistry::find(const std::string& name) const {
  for (const auto& command : commands_)
    if (command->help().name == name) return command.get();
  // The name has to match exactly, including case; callers must be ready for null.
  return nullptr;
}

}  // namespace TqTool
