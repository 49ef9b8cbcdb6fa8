// tqfields: the field catalog inspector, a small host program for the field support library.
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "HostSession.h"

#ifndef TQ_VERSION
#define TQ_VERSION "0.0.0"
#endif

namespace {

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: tqfields [--base DIR] COMMAND [ARGS...]\n"
               "       tqfields --help | --version\n"
               "\n"
               "Loads the field support library the way the host does and inspects it.\n"
               "--base DIR   the folder that holds Support/TqFields.fdc (default: the bundled data)\n"
               "\n"
               "commands:\n");
  // The summary stands in one column; a long usage pushes it to the next line.
  const int column = 42;
  for (const Command& c : commands()) {
    int written = std::fprintf(out, "  %-10s %s", c.name, c.usage);
    if (written >= column)
      std::fprintf(out, "\n%*s", column, "");
    else
      std::fprintf(out, "%*s", column - written, "");
    std::fprintf(out, "%s\n", c.summary);
  }
  std::fprintf(out, "\nWithout a command, runs info. 'tqfields COMMAND --help' describes one command.\n");
}

const Command* findCommand(const std::string& name) {
  for (const Command& c : commands())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  line.baseFolder = HostSession::defaultBaseFolder();
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("tqfields %s\n", TQ_VERSION);
      return 0;
    }
    if (arg == "--base") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tqfields: --base needs a folder\n");
        return 2;
      }
      line.baseFolder = argv[++i];
      continue;
    }
    if (arg.rfind("--base=", 0) == 0) {
      line.baseFolder = arg.substr(7);
      continue;
    }
    if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "tqfields: unknown option '%s' (see tqfields --help)\n", arg.c_str());
      return 2;
    }
    break;
  }
  std::string name = i < argc ? argv[i++] : "info";
  const Command* command = findCommand(name);
  if (!command) {
    std::fprintf(stderr, "tqfields: unknown command '%s' (see tqfields --help)\n", name.c_str());
    return 2;
  }
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("usage: tqfields [--base DIR] %s %s\n%s\n", command->name, command->usage, command->summary);
      if (command->help) std::printf("\n%s", command->help);
      return 0;
    }
    line.args.emplace_back(argv[i]);
  }
  return command->run(line);
}
