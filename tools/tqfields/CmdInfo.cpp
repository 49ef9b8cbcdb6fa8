// tqfields info: what the host found when it loaded the library.
#include <cstdio>

#include <tqfdui/lifecycle/ModuleEntry.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/Services.h>
#include "Commands.h"
#include "HostSession.h"

int runInfo(const CommandLine&) {
  HostSession session;
  std::printf("library:          %s\n", TqUt::toUtf8(session.libraryPath()).c_str());
  std::printf("loaded by host:   %s\n", session.loaded() ? "yes" : "no");
  if (HINSTANCE res = GetLocalResource()) {
    wchar_t path[TQ_MAX_PATH] = {};
    GetModuleFileNameW(res, path, TQ_MAX_PATH);
    std::printf("resource module:  found (%s)\n", TqUt::toUtf8(path).c_str());
  } else {
    std::printf("resource module:  missing (%s)\n", TqUt::toUtf8(kTqFieldResourceFile).c_str());
  }
  std::printf("service:          %s %s\n", TqUt::toUtf8(kTqFieldUiService).c_str(),
              tqrxServiceIsRegistered(kTqFieldUiService) ? "registered" : "not registered");
  return session.loaded() ? 0 : 1;
}
