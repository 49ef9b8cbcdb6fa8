// A host session of the command-line program.
#include "HostSession.h"

#include <utility>

#include <tqfdui/lifecycle/ModuleEntry.h>
#include <tqhost/base/HostTypes.h>
#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/Services.h>

// Finds the library's file from the address of its entry point and loads that file as a module;
// the destructor unloads it by the same path, only after a successful load.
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
