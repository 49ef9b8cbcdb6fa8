// A host session of the command-line program.
#include "HostSession.h"

#include "base/HostTypes.h"
#include "base/PathUtil.h"
#include "base/StringUtil.h"
#include "lifecycle/ModuleEntry.h"
#include "runtime/ModuleNames.h"
#include "runtime/Services.h"

#ifndef TQ_DEFAULT_BASE_FOLDER
#define TQ_DEFAULT_BASE_FOLDER ""
#endif
#ifndef TQ_INSTALLED_BASE_FOLDER
#define TQ_INSTALLED_BASE_FOLDER ""
#endif

HostSession::HostSession() {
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
  // The bundled data of the source tree when run from the build tree, otherwise
  // the data installed beside the program.
  std::string built = TQ_DEFAULT_BASE_FOLDER;
  if (!built.empty() && PathFileExists(TqUt::fromUtf8(built + "/Support").c_str())) return built;
  return TQ_INSTALLED_BASE_FOLDER;
}
