// Services, loadable modules and the modules registered under a category.
#include <tqhost/runtime/Services.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <tqhost/base/PathUtil.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/HostApplication.h>
#include <tqhost/runtime/SystemErrors.h>
#include "runtime/HostState.h"

namespace {

// Keeps loaded modules and category registrations in the host state, and services in the system
// registry. Loading searches folders for a file, opens it, records it and sends an init message to
// its own entry point; unloading removes the record, sends the unload message and closes the
// library. Services sit in a registry dictionary that owns them, and their symbols are reached
// through the dynamic linker object of the same registry. Load requests are logged with their
// outcome, even those refused for an empty name.
TqRxDictionary* serviceDictionary() { return TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey)); }

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> moduleFolders() {
  TqHost::State& s = TqHost::state();
  if (!s.moduleFolders.empty()) return s.moduleFolders;
  std::vector<std::string> folders{TqHostApplication::hostLibraryFolder()};
  folders.push_back(TqHostApplication::moduleFolder());
  folders.push_back(TqHost::folderOf(TqHost::executablePath()));
  return folders;
}

std::string findModuleFile(const std::string& name) {
  if (name.find('/') != std::string::npos) return isRegularFile(name) ? name : std::string();
  for (const auto& folder : moduleFolders()) {
    if (folder.empty()) continue;
    std::string candidate = folder + "/" + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return {};
}

std::wstring fileNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return TqUt::fromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The module's own entry point: dlsym also searches the module's dependencies,
// whose entry points are not this module's.
TqRxEntryPointFn ownEntryPoint(void* dl, const std::string& path) {
  void* symbol = dlsym(dl, kTqRxEntryPointSymbol);
  // The paths are compared as exact strings, so the caller must pass the path spelled as
  // modulePathOf spells it, or the entry point is ignored.
  if (!symbol || TqHost::modulePathOf(symbol) != path) return nullptr;
  return reinterpret_cast<TqRxEntryPointFn>(symbol);
}

void report(bool printIt, const std::string& text) {
  // Text is printed only on request and while at least one application exists.
  if (printIt && !TqHost::state().applications.empty()) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

void* tqrxApplicationHandle() {
  static int application;  // its address is the handle
  return &application;
}

bool tqrxServiceIsRegistered(const wchar_t* serviceName) {
  TqRxDictionary* services = serviceDictionary();
  return services && services->has(serviceName);
}

// Registering a name again returns the service already there. A new service remembers the path of
// the calling module, found from the return address, so this function must not be inlined; symbols
// are later looked up in that module.
__attribute__((noinline)) TqRxService* tqrxRegisterService(const wchar_t* serviceName) {
  const void* caller = __builtin_return_address(0);
  TqRxDictionary* services = serviceDictionary();
  if (!services || !serviceName || !*serviceName) return nullptr;
  if (auto* existing = dynamic_cast<TqRxService*>(services->at(serviceName))) return existing;
  auto* service = new TqRxService(serviceName, TqHost::modulePathOf(caller));
  TqRxObject* stored = services->atPutIfAbsent(serviceName, service);
  // The dictionary owns the new service only if it stored it. When the key already held another
  // object, the service is deleted here, and the result is null unless that object is itself a
  // service.
  if (stored != service) delete service;
  return dynamic_cast<TqRxService*>(stored);
}

void tqrxRegisterAppMDIAware(void*) { ++TqHost::state().counters.mdiAwareRegistrations; }

bool tqrxLoadModule(const wchar_t* moduleName, bool printIt, bool asCommand) {
  TqHost::State& s = TqHost::state();
  TqHostTesting::LoadAttempt attempt;
  attempt.name = moduleName ? moduleName : L"";
  attempt.printIt = printIt;
  attempt.asCommand = asCommand;
  // Each return below goes through this, so an attempt is logged exactly once, with its result.
  auto finish = [&](bool loaded) {
    attempt.loaded = loaded;
    s.loadAttempts.push_back(attempt);
    return loaded;
  };
  if (!moduleName || !*moduleName) return finish(false);
  std::string name = TqUt::toUtf8(moduleName);
  std::string path = findModuleFile(name);
  if (path.empty()) {
    SetLastError(ENOENT);
    report(printIt, "Unable to load module " + name + ": file not found.");
    return finish(false);
  }
  // The module is known by the file name it was asked for (a library's
  // libX.so.0, say), and told apart from others by the file it resolves to.
  std::wstring fileName = fileNameOf(path);
  char resolved[PATH_MAX];
  // Done after the file name is taken: a link libX.so.0 to libX.so.0.1 keeps the first as its file
  // name and gets the second as its path.
  if (realpath(path.c_str(), resolved)) path = resolved;
  // A module already loaded counts as success, with no second record, dlopen or init message. One
  // unload therefore removes it, however often it was asked for.
  for (const auto& m : s.loadedModules)
    if (m.path == path) return finish(true);
  dlerror();
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* why = dlerror();
    TqHost::setLastErrorText(TQ_ERROR_BAD_MODULE, TqUt::fromUtf8(why ? why : "cannot load the module"));
    report(printIt, "Unable to load module " + name + ": " + (why ? why : "not a module") + ".");
    return finish(false);
  }
  TqHost::LoadedModule record;
  record.path = path;
  record.fileName = fileName;
  record.dl = dl;
  record.printIt = printIt;
  record.asCommand = asCommand;
  // Recorded before the entry point runs, so code called from there already finds the module
  // loaded.
  s.loadedModules.push_back(record);
  if (auto entry = ownEntryPoint(dl, path)) {
    // A nonzero answer means that the module refuses. A module without an entry point of its own
    // is not asked and stays loaded.
    if (entry(TqRx::kInitAppMsg, tqrxApplicationHandle()) != 0) {
      // Searched afresh by library handle, because the entry point may have loaded or unloaded
      // other modules and so shifted the list.
      auto it = std::find_if(s.loadedModules.begin(), s.loadedModules.end(), [&](const auto& m) { return m.dl == dl; });
      if (it != s.loadedModules.end()) s.loadedModules.erase(it);
      dlclose(dl);
      report(printIt, "Module " + name + " refused to load.");
      return finish(false);
    }
  }
  report(printIt, "Module " + name + " loaded.");
  return finish(true);
}

bool tqrxUnloadModule(const wchar_t* moduleName, bool) {
  if (!moduleName || !*moduleName) return false;
  TqHost::State& s = TqHost::state();
  std::string name = TqUt::toUtf8(moduleName);
  char resolved[PATH_MAX];
  // A name that does not resolve as a path is kept as given; it can still match below by file
  // name, ignoring case.
  std::string path = realpath(name.c_str(), resolved) ? std::string(resolved) : name;
  auto it = std::find_if(s.loadedModules.begin(), s.loadedModules.end(), [&](const auto& m) {
    return m.path == path || ms_wcsicmp(m.fileName.c_str(), moduleName) == 0;
  });
  if (it == s.loadedModules.end()) return false;
  // Copied because erase destroys the element, while its path and library handle are still needed.
  // The record goes first, so the module no longer counts as loaded while it handles the unload
  // message.
  TqHost::LoadedModule record = *it;
  s.loadedModules.erase(it);
  // Must come before dlclose, which may unmap the entry point's code.
  if (auto entry = ownEntryPoint(record.dl, record.path)) entry(TqRx::kUnloadAppMsg, tqrxApplicationHandle());
  dlclose(record.dl);
  return true;
}

bool tqrxAppIsLoaded(const wchar_t* fileName) {
  if (!fileName || !*fileName) return false;
  // A writable copy with its terminator, because the path is stripped in place.
  std::vector<wchar_t> stripped(fileName, fileName + std::wcslen(fileName) + 1);
  PathStripPathW(stripped.data());
  for (const auto& m : TqHost::state().loadedModules)
    if (ms_wcsicmp(m.fileName.c_str(), stripped.data()) == 0) return true;
  return false;
}

void* tqrxGetServiceSymbolAddr(const wchar_t* serviceName, const wchar_t* symbol) {
  if (!serviceName || !symbol) return nullptr;
  TqRxDynamicLinker* linker = TqRxDynamicLinker::cast(tqrxSysRegistry()->at(kTqRxDynamicLinkerKey));
  if (!linker) return nullptr;
  return linker->getSymbolAddress(serviceName, TqUt::toUtf8(symbol).c_str());
}

// The list owns its records. Null entries need no check, since deleting null does nothing.
TqSpecialModuleList::~TqSpecialModuleList() {
  for (TQDB_SPECIAL_MODULE_INFO* record : items_) delete record;
}

// Appends a new record for each match, ignoring case in the category. True means that something
// matched, even if just a null entry was appended.
bool tqrxReadRegisteredSpecialModules(const wchar_t* category, TqSpecialModuleList& list) {
  if (!category) return false;
  bool any = false;
  for (const auto& m : TqHost::state().specialModules) {
    if (ms_wcsicmp(m.category.c_str(), category) != 0) continue;
    any = true;
    if (m.isNull) {
      list.append(nullptr);
      continue;
    }
    auto* record = new TQDB_SPECIAL_MODULE_INFO;
    record->modulePath = CStdStr(m.path);
    record->description = CStdStr(m.description);
    list.append(record);
  }
  return any;
}

void tqrxRegisterSpecialModule(const wchar_t* category, const wchar_t* modulePath, const wchar_t* description) {
  if (!category) return;
  TqHost::SpecialModule m;
  m.category = category;
  // A null path is kept as a null entry, which readers receive as a null record; an empty path
  // makes an ordinary record.
  m.isNull = modulePath == nullptr;
  if (modulePath) m.path = modulePath;
  if (description) m.description = description;
  TqHost::state().specialModules.push_back(std::move(m));
}
