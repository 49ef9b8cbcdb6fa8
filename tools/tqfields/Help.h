// The help of tqfields, for a person (--help), as a man page and for the shell
// (the bash, zsh and fish completion scripts), all made from the commands' own help and the
// options they declare.
#pragma once

#include <string>

#include "Command.h"

namespace TqTool {

// "usage: tqfields [--base DIR] lint [--json] FILE..."
std::string usageLine(const CommandHelp& help);
// The program's help: usage, options, the commands with their summaries and the exit statuses.
std::string programHelp(const CLI::App& program);
// One command's help: usage, description, arguments and options, examples,
// exit statuses and the shape of its JSON output.
std::string commandHelp(const CLI::App& command, const CommandHelp& help);
// The man page tqfields(1) in roff: the program's help with every command's.
std::string manPage(const CLI::App& program, const std::string& version);
// A bash completion script for the program: its commands, their options, and
// files or folders where an argument names one.
std::string bashCompletion(const CLI::App& program);
// The same completion for zsh (an autoloaded _tqfields function) and for fish.
std::string zshCompletion(const CLI::App& program);
std::string fishCompletion(const CLI::App& program);

}  // namespace TqTool
