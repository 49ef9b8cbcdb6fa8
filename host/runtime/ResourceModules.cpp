// Resource modules: loading and releasing string resource files, and reading their strings.
#include <tqhost/runtime/ResourceModules.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/SystemErrors.h>
#include "runtime/HostState.h"

namespace {

// Loads string resource files as shared libraries, counts their loads, reads strings from their
// tables and keeps the current resource module. Loading finds a file and then opens it or raises
// the count of its existing record; freeing undoes one load and closes the library at the last. A
// handle is the address of a record in the host state, so it is checked against the live records
// before use. An observer, when set, hears of successful loads and of releases.
bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The argument is compared, not dereferenced, so a pointer to a record already erased can be
// passed in.
TqHostModule* liveModule(HINSTANCE module) {
  TqHost::State& s = TqHost::state();
  if (module == &s.hostStrings) return module;
  for (auto& m : s.resourceModules)
    if (m.get() == module) return module;
  return nullptr;
}

// The file that a resource module name stands for, or "" when none is found.
std::string findResourceFile(const std::string& name, const void* caller) {
  if (name.find('/') != std::string::npos) return isRegularFile(name) ? name : std::string();
  std::vector<std::string> folders;
  // Beside the module that asks, then in the private module folder that goes with it.
  std::string callerFolder = TqHost::folderOf(TqHost::modulePathOf(caller));
  if (!callerFolder.empty()) {
    folders.push_back(callerFolder);
    folders.push_back(TqHost::privateModuleFolderOf(callerFolder));
  }
  for (const auto& f : TqHost::state().resourceFolders) folders.push_back(f);
  for (const auto& folder : folders) {
    std::string candidate = folder + "/" + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

__attribute__((noinline)) HINSTANCE TqUtResource::loadDll(const wchar_t* fileName, int, int) {
  // The return address lies in the calling module. If this function were inlined, the address
  // would belong to some outer caller instead, hence noinline.
  const void* caller = __builtin_return_address(0);
  if (!fileName || !*fileName) {
    SetLastError(EINVAL);
    return nullptr;
  }
  std::string name = TqUt::toUtf8(fileName);
  std::string path = findResourceFile(name, caller);
  if (path.empty()) {
    SetLastError(ENOENT);
    return nullptr;
  }
  TqHost::State& s = TqHost::state();
  char resolved[PATH_MAX];
  // Resolving links lets two names of one file share a record and its load count. If it fails, the
  // path stays as found.
  if (realpath(path.c_str(), resolved)) path = resolved;
  for (auto& m : s.resourceModules) {
    if (m->path == path) {
      ++m->loads;
      TqHost::notifyResource(TqHostTesting::ResourceEvent::Loaded, *m);
      return m.get();
    }
  }
  // Clears any older error text, so that the dlerror below speaks of this dlopen.
  dlerror();
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* why = dlerror();
    TqHost::setLastErrorText(TQ_ERROR_BAD_MODULE, TqUt::fromUtf8(why ? why : "cannot load the module"));
    return nullptr;
  }
  auto tableFn = reinterpret_cast<TqResourceStringTableFn>(dlsym(dl, kTqResourceTableSymbol));
  if (!tableFn) {
    dlclose(dl);
    TqHost::setLastErrorText(TQ_ERROR_BAD_MODULE, L"The file is not a resource module: it has no string table");
    return nullptr;
  }
  auto module = std::make_unique<TqHostModule>();
  module->kind = TqHostModule::Kind::Resource;
  module->path = path;
  module->dl = dl;
  module->table = tableFn(&module->count);
  // Without a table the count is forced to zero, whatever the module's function wrote there.
  if (!module->table) module->count = 0;
  module->loads = 1;
  s.resourceModules.push_back(std::move(module));
  ++s.counters.liveResourceModules;
  TqHost::notifyResource(TqHostTesting::ResourceEvent::Loaded, *s.resourceModules.back());
  return s.resourceModules.back().get();
}

bool TqUtResource::freeDll(HINSTANCE module, int) {
  TqHost::State& s = TqHost::state();
  auto it = std::find_if(s.resourceModules.begin(), s.resourceModules.end(),
                         [&](const auto& m) { return m.get() == module; });
  if (!module || it == s.resourceModules.end()) {
    SetLastError(EINVAL);
    return false;
  }
  // Sent while the record and its path still exist, and for each release, not just the last one.
  TqHost::notifyResource(TqHostTesting::ResourceEvent::Releasing, **it);
  // With two loads this leaves one and the module stays; with one load it goes on to unload.
  if (--(*it)->loads > 0) return true;
  // The current module must not outlive its record. Null makes AfxGetResourceHandle fall back to
  // the host's strings.
  if (s.currentResource == module) s.currentResource = nullptr;
  dlclose((*it)->dl);
  s.resourceModules.erase(it);
  --s.counters.liveResourceModules;
  return true;
}

namespace TqHost {

void notifyResource(TqHostTesting::ResourceEvent event, const TqHostModule& module) {
  TqHostTesting::ResourceObserver observer = state().resourceObserver;
  if (!observer) return;
  auto slash = module.path.rfind('/');
  // The observer gets the bare file name, in a string that lives only until this function returns.
  std::wstring name = TqUt::fromUtf8(slash == std::string::npos ? module.path : module.path.substr(slash + 1));
  observer(event, name.c_str());
}

}  // namespace TqHost

// Gives the first entry with this id and a non-null text. An unknown handle, a missing table and
// an unknown id all give an empty string.
CStdStr loadStringFromWin32ResourceDLL(HINSTANCE module, unsigned id) {
  TqHostModule* m = liveModule(module);
  if (!m || !m->table) return {};
  for (unsigned i = 0; i < m->count; ++i)
    if (m->table[i].id == id && m->table[i].text) return CStdStr(m->table[i].text);
  return {};
}

HINSTANCE AfxGetResourceHandle() {
  TqHost::State& s = TqHost::state();
  return s.currentResource ? s.currentResource : &s.hostStrings;
}

void AfxSetResourceHandle(HINSTANCE module) {
  TqHost::State& s = TqHost::state();
  // The host's own strings are stored as null. An unknown handle also becomes null, so it selects
  // the host's strings too.
  s.currentResource = liveModule(module) == &s.hostStrings ? nullptr : liveModule(module);
}
