// The commands of the command-line program.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  std::string baseFolder;         // --base DIR, or the bundled data
  std::vector<std::string> args;  // the command's own arguments
};

struct Command {
  const char* name;
  const char* usage;    // the arguments, as --help shows them
  const char* summary;  // one line
  int (*run)(const CommandLine& line);
  const char* help = nullptr;  // more for 'tqfields COMMAND --help', when there is more to say
};

// Every command, in the order --help lists them.
const std::vector<Command>& commands();

// Commands, each in its own source file.
int runInfo(const CommandLine& line);
int runShow(const CommandLine& line);
int runDump(const CommandLine& line);
int runLint(const CommandLine& line);
int runStats(const CommandLine& line);
int runCode(const CommandLine& line);
int runFormats(const CommandLine& line);
int runPrecisions(const CommandLine& line);
int runUnits(const CommandLine& line);
int runUnitType(const CommandLine& line);
int runEdit(const CommandLine& line);
