// The stand-in host's process-wide state and the host's own strings.
#include "runtime/HostState.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <tqhost/runtime/SysRegistry.h>

namespace {

// The host's own string resources (its current resource module by default).
const TqResourceString kHostStrings[] = {
    {1040, L"The field could not be created or changed."},
    {1041, L"The field dialog is not available."},
};

}  // namespace

namespace TqHost {

State::State() {
  hostStrings.kind = TqHostModule::Kind::HostStrings;
  hostStrings.path = "<host strings>";
  hostStrings.table = kHostStrings;
  hostStrings.count = sizeof(kHostStrings) / sizeof(kHostStrings[0]);
  hostStrings.loads = 1;
  registry = new TqRxDictionary;
  registry->atPutIfAbsent(kTqRxDynamicLinkerKey, new TqRxDynamicLinker);
  registry->atPutIfAbsent(kTqRxServiceDictionaryKey, new TqRxDictionary);
  setDefaultSysVars(*this);
}

State& state() {
  static State* s = new State;  // intentionally never destroyed
  return *s;
}

void setDefaultSysVars(State& s) {
  s.sysVars.clear();
  s.sysVars[L"demandload"] = SysVar{3, false};
  s.sysVars[L"lunits"] = SysVar{2, false};
}

std::string privateModuleFolderOf(const std::string& libraryFolder) {
  return libraryFolder.empty() ? std::string() : libraryFolder + "/" TQHOST_MODULE_FOLDER;
}

std::string executablePath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string modulePathOf(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0) return {};
  std::string name = info.dli_fname ? info.dli_fname : "";
  // The main program's map has no path of its own (or only the name it was
  // started by); ask the kernel for it.
  if (name.empty() || name.find('/') == std::string::npos) return executablePath();
  char resolved[PATH_MAX];
  if (realpath(name.c_str(), resolved)) return resolved;
  return name;
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace TqHost
