// Names and handles of the code modules loaded in the process.
#include <tqhost/runtime/ModuleNames.h>

#include <dlfcn.h>

#include <cwchar>

#include <tqhost/base/StringUtil.h>
#include "runtime/HostState.h"

// Finds the file behind a code address or a module handle, and hands out handles for code modules
// the process already has loaded. Handles are records kept in the shared host state, and the file
// name lookup accepts just those it finds there. Buffer sizes count wide characters with the
// terminator, and a path that does not fit is refused, not cut: ten characters need a size of 11.
bool GetCurrentModuleNameW(wchar_t* buffer, int size, const void* address) {
  if (!buffer || size <= 0) return false;
  std::string path = TqHost::modulePathOf(address);
  if (path.empty()) return false;
  std::wstring wide = TqUt::fromUtf8(path);
  if (wide.size() + 1 > static_cast<std::size_t>(size)) return false;
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  return true;
}

HMODULE GetModuleHandle(const wchar_t* name) {
  if (!name || !*name) return nullptr;
  std::string path = TqUt::toUtf8(name);
  // RTLD_NOLOAD makes this a query: a module that is not loaded gives null and is not brought in.
  void* dl = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!dl) return nullptr;
  dlclose(dl);  // only asked whether it is loaded
  auto& modules = TqHost::state().codeModules;
  // Records are keyed by the name as given, so two spellings of one file get two handles.
  auto& record = modules[path];
  if (!record) {
    record = std::make_unique<TqHostModule>();
    record->kind = TqHostModule::Kind::Code;
    record->path = path;
  }
  return record.get();
}

int GetModuleFileNameW(HMODULE module, wchar_t* buffer, int size) {
  if (!module || !buffer || size <= 0) return 0;
  TqHost::State& s = TqHost::state();
  bool known = false;
  // The handle is compared with known records before it is dereferenced, so an unknown pointer
  // gives 0.
  for (auto& m : s.resourceModules) known = known || m.get() == module;
  for (auto& m : s.codeModules) known = known || m.second.get() == module;
  if (!known || module->kind == TqHostModule::Kind::HostStrings) return 0;
  std::wstring wide = TqUt::fromUtf8(module->path);
  if (wide.size() + 1 > static_cast<std::size_t>(size)) return 0;
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  return static_cast<int>(wide.size());
}
