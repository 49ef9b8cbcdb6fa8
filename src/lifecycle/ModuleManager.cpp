// Start-up and shut-down of the library: the attach and detach steps.
#include <tqfdui/lifecycle/ModuleManager.h>

#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqfdui/lifecycle/StartupOrder.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/ResourceModules.h>

namespace {

// The module that holds this library's code, by name and handle; null when the
// platform cannot name it.
HMODULE ownModule(bool& found) {
  // Room for any path the host handles, so that a library installed in a deep
  // folder still finds itself.
  wchar_t name[TQ_MAX_PATH] = {};
  found = GetCurrentModuleNameW(name, TQ_MAX_PATH - 1, reinterpret_cast<const void*>(&TqDbInitialize));
  return found ? GetModuleHandle(name) : nullptr;
}

}  // namespace

TQ_STARTUP(TqStartup::kModuleManager) ModuleManager theModuleManager;

ModuleManager::ModuleManager() { TqDbInitialize(); }

ModuleManager::~ModuleManager() { TqDbShutDown(); }

bool TqDbInitialize() {
  bool found = false;
  HMODULE module = ownModule(found);
  if (!found) return false;
  DllMain(module, kTqDllProcessAttach);
  return true;
}

bool TqDbShutDown() {
  bool found = false;
  HMODULE module = ownModule(found);
  DllMain(module, kTqDllProcessDetach);
  return true;
}

std::int32_t DllMain(HMODULE, std::uint32_t reason) {
  if (reason == kTqDllProcessAttach) {
    if (!InitLocalResDll()) return 0;
    CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
    if (manager) manager->Initialize();
    return 1;
  }
  if (reason == kTqDllProcessDetach) {
    CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
    if (manager) manager->Uninitialize();
    if (TqUtResource::freeDll(ghLocalResource, 0)) ghLocalResource = nullptr;
    return 1;
  }
  return 1;
}

bool InitDll() {
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  return manager && manager->Initialize();
}

bool UnloadDll() {
  CTqFdUiImpFieldManager* manager = TqFdUiGetImpFieldManager();
  return manager && manager->Uninitialize();
}
