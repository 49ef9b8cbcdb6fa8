// tqfields info: what the host found when it loaded the library.
#include <CLI/CLI.hpp>

#include <cstdio>

#include <tqfdui/lifecycle/ModuleEntry.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/Services.h>
#include "Command.h"
#include "HostSession.h"
#include "Text.h"

namespace {

using namespace TqTool;

// Reports whether the library, its resource module and its service are in place after a load like
// the host's. A HostSession made at the start of run does the loading; the lines printed after it
// only ask about the state it left behind. Each part is reported even when an earlier one is
// missing, and the exit status sums up all three.
class InfoCommand final : public Command {
public:
  InfoCommand()
      : Command({
            .name = "info",
            .synopsis = "",
            .summary = "load the library as the host does and say what it found",
            .description = "Loads the field support library the way the host loads a plug-in, sends it the "
                           "initialisation message, and says which library file it is, whether its resource module "
                           "(TqFieldRes.dll, beside the library) was found and whether it registered its service. "
                           "Messages the library shows while it loads appear on standard error.",
            .examples = {"tqfields info"},
            .exitStatuses = {{kExitOk, "the library loaded, found its resource module and registered its service"},
                             {kExitFailure,
                              "the library did not load, its resource module is missing, or its "
                              "service is not registered"},
                             {kExitUsage, "a usage error"}},
            .json = "",
            .rank = 10,
        }) {}

  // The command has no arguments of its own, so there is nothing to declare.
  void declare(CLI::App&) override {}

  int run(const GlobalOptions&) override {
    // Must come first and stay alive to the end: the resource module and the service are looked up
    // as the load left them.
    HostSession session;
    std::printf("library:          %s\n", utf8(session.libraryPath()).c_str());
    std::printf("loaded by host:   %s\n", session.loaded() ? "yes" : "no");
    const bool resources = GetLocalResource() != nullptr;
    if (resources) {
      // Filled with zeros, so the text is a terminated empty string until the call below writes
      // the path.
      wchar_t path[TQ_MAX_PATH] = {};
      GetModuleFileNameW(GetLocalResource(), path, TQ_MAX_PATH);
      std::printf("resource module:  found (%s)\n", utf8(path).c_str());
    } else {
      // With no module there is no path to ask for, so the expected file name is printed instead.
      std::printf("resource module:  missing (%s)\n", utf8(kTqFieldResourceFile).c_str());
    }
    const bool service = tqrxServiceIsRegistered(kTqFieldUiService);
    std::printf("service:          %s %s\n", utf8(kTqFieldUiService).c_str(),
                service ? "registered" : "not registered");
    // All three must hold for status 0; a loaded library without its resource module, for example,
    // still gives 1.
    return session.loaded() && resources && service ? kExitOk : kExitFailure;
  }
};

const Registration<InfoCommand> registration;

}  // namespace
