// A host session of the command-line program.
#include "HostSession.h"

#include <tqfdui/lifecycle/ModuleEntry.h>
#include <tqhost/base/HostTypes.h>
#include <tqhost/base/PathUtil.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/Services.h>

#ifndef TQ_DEFAULT_BASE_FOLDER
#define TQ_DEFAULT_BASE_FOLDER ""
#endif
#ifndef TQ_INSTALLED_DATA_FOLDER
#define TQ_INSTALLED_DATA_FOLDER "share/tqfields"
#endif

HostSession::HostSession(TqHostApplication::MessagePresenter presenter) : app_(std::move(presenter)) {
  wchar_t path[TQ_MAX_PATH] = {};
  if (GetCurrentModuleNameW(path, TQ_MAX_PATH, reinterpret_cast<const void*>(&tqrxEntryPoint))) {
    libraryPath_ = path;
    loaded_ = tqrxLoadModule(path, false, false);
  }
}

HostSession::~HostSession() {
  if (loaded_) tqrxUnloadModule(libraryPath_.c_str());
}

std::string HostSession::defaultBaseFolder() {
  // The data installed with the program (share/tqfields beside its bin folder),
  // else the bundled data of the source tree it was built from.
  wchar_t self[TQ_MAX_PATH] = {};
  if (GetCurrentModuleNameW(self, TQ_MAX_PATH, reinterpret_cast<const void*>(&HostSession::defaultBaseFolder))) {
    std::string program = TqUt::toUtf8(self);
    std::string bin = program.substr(0, program.rfind('/'));
    std::string installed = bin.substr(0, bin.rfind('/')) + "/" TQ_INSTALLED_DATA_FOLDER;
    if (PathFileExists(TqUt::fromUtf8(installed + "/Support").c_str())) return installed;
  }
  return TQ_DEFAULT_BASE_FOLDER;
}
