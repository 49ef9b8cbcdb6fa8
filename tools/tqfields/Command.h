// The commands of tqfields and their registry: a command is one source file
// that declares its arguments and options and runs its action.
//
// A command derives from TqTool::Command, gives its help in the constructor,
// declares its arguments on the CLI11 subcommand in declare() and does its work
// in run(); a TqTool::Registration object of its class in its source file adds
// it to the registry when the program starts:
//
//   class HelloCommand final : public TqTool::Command {
//   public:
//     HelloCommand() : Command({"hello", "NAME", "greets someone", ...}) {}
//     void declare(CLI::App& app) override { app.add_option("NAME", name_)->required(); }
//     int run(const TqTool::GlobalOptions&) override { ... return TqTool::kExitOk; }
//   private:
//     std::string name_;
//   };
//   const TqTool::Registration<HelloCommand> registration;
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace TqTool {

// Exit statuses, the same for every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // findings, nothing found, or a failure
inline constexpr int kExitUsage = 2;    // a command line that cannot be run, a file that cannot be read,
                                        // output that cannot be written

// What exit status 2 means for a command that reads files.
inline constexpr const char* kUsageOrFileTrouble =
    "a usage error, a file that cannot be read (missing, unreadable, a folder), or output that cannot be written";
// The same for a command that takes data type words.
inline constexpr const char* kWordOrFileTrouble =
    "a usage error, such as a word that is no value type or unit type, a catalog file that cannot be read, or "
    "output that cannot be written";

// The options that stand before or after any command.
struct GlobalOptions {
  std::string baseFolder;  // --base DIR; empty: the data installed with the program
};

// What help, the man page and the shell completion say of a command.
struct CommandHelp {
  std::string name;
  std::string synopsis;     // what follows the name in the usage line: "[--json] FILE..."
  std::string summary;      // one line in the list of commands
  std::string description;  // paragraphs separated by blank lines
  std::vector<std::string> examples;
  std::vector<std::pair<int, std::string>> exitStatuses;
  std::string json;  // the shape of the --json output; empty when there is none
  int rank = 0;      // commands are listed by rank, then by name
  // Titled blocks shown as they are, after the options (a table of keys).
  std::vector<std::pair<std::string, std::string>> tables = {};
};

class Command {
public:
  explicit Command(CommandHelp help) : help_(std::move(help)) {}
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  virtual ~Command() = default;

  const CommandHelp& help() const { return help_; }
  // Says on standard error what is wrong with the command line, with the
  // command's usage; returns the exit status 2.
  int usageError(const std::string& message) const;
  // Declares the command's arguments and options on its subcommand.
  virtual void declare(CLI::App& app) = 0;
  // Runs the command once its arguments are parsed; returns the exit status.
  virtual int run(const GlobalOptions& options) = 0;

private:
  CommandHelp help_;
};

// Every command of the program, made once at start-up.
class CommandRegistry {
public:
  static CommandRegistry& instance();
  void add(std::unique_ptr<Command> command);
  // By rank, then by name.
  std::vector<Command*> commands() const;
  Command* find(const std::string& name) const;

private:
  CommandRegistry() = default;
  std::vector<std::unique_ptr<Command>> commands_;
};

// Adds a command of class T to the registry when the program starts.
template <class T>
struct Registration {
  Registration() { CommandRegistry::instance().add(std::make_unique<T>()); }
};

}  // namespace TqTool
