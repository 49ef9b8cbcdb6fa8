// tqfields info: what the host found when it loaded the library.
#include <CLI/CLI.hpp>

#include <cstdio>

#include <tqfdui/lifecycle/ModuleEntry.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/Services.h>
#include "Command.h"
#include "HostSession.h"
#include "Json.h"
#include "Text.h"

namespace {

using namespace TqTool;

// Collects three facts: whether the library loaded, whether it has a resource module and whether
// its service is registered. A failed check does not end the run: all the facts are printed, and
// only the exit status joins them. That makes the command useful for finding out why a load
// failed.
class InfoCommand final : public Command {
public:
  InfoCommand()
      : Command({
            .name = "info",
            .synopsis = "[--json]",
            .summary = "load the library as the host does and say what it found",
            .description = "Loads the field support library the way the host loads a plug-in, sends it the "
                           "initialisation message, and says which library file it is, whether its resource module "
                           "(TqFieldRes.dll, beside the library) was found and whether it registered its service. "
                           "Messages the library shows while it loads appear on standard error.",
            .examples = {"tqfields info", "tqfields info --json"},
            .exitStatuses = {{kExitOk, "the library loaded, found its resource module and registered its service"},
                             {kExitFailure,
                              "the library did not load, its resource module is missing, or its "
                              "service is not registered"},
                             {kExitUsage, "a usage error, or output that cannot be written"}},
            .json = "{\"library\": PATH, \"loaded\": true or false, \"resourceModule\": PATH or null when "
                    "it is missing, \"service\": NAME, \"serviceRegistered\": true or false}",
            .rank = 10,
        }) {}

  void declare(CLI::App& app) override { app.add_flag("--json", json_, "print what was found as JSON"); }

  int run(const GlobalOptions&) override {
    // Made before the questions below, since loading the library is what brings in the resource
    // module and registers the service. It lives until run returns, so the answers are taken while
    // the session is still open.
    HostSession session;
    const bool resources = GetLocalResource() != nullptr;
    // Starts out as all zeros, so it is a valid empty string when there is no module to ask about.
    // Both outputs read it only when resources is true.
    wchar_t resourcePath[TQ_MAX_PATH] = {};
    if (resources) GetModuleFileNameW(GetLocalResource(), resourcePath, TQ_MAX_PATH);
    const bool service = tqrxServiceIsRegistered(kTqFieldUiService);
    // All three have to hold: a library that loads and registers its service but has no resource
    // module still gives kExitFailure.
    const int status = session.loaded() && resources && service ? kExitOk : kExitFailure;
    if (json_) {
      printJson({
          {"library", jsonString(session.libraryPath())},
          {"loaded", session.loaded()},
          {"resourceModule", resources ? jsonString(resourcePath) : Json(nullptr)},
          {"service", jsonString(kTqFieldUiService)},
          {"serviceRegistered", service},
      });
      return status;
    }
    std::printf("library:          %s\n", utf8(session.libraryPath()).c_str());
    std::printf("loaded by host:   %s\n", session.loaded() ? "yes" : "no");
    // A missing module has no path to show, so the line names the file that was expected.
    if (resources)
      std::printf("resource module:  found (%s)\n", utf8(resourcePath).c_str());
    else
      std::printf("resource module:  missing (%s)\n", utf8(kTqFieldResourceFile).c_str());
    std::printf("service:          %s %s\n", utf8(kTqFieldUiService).c_str(),
                service ? "registered" : "not registered");
    return status;
  }

private:
  bool json_ = false;
};

const Registration<InfoCommand> registration;

}  // namespace
