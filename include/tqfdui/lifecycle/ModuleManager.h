// Start-up and shut-down of the library: the attach and detach steps.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstdint>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/HostTypes.h>

// Reasons passed to DllMain.
inline constexpr std::uint32_t kTqDllProcessDetach = 0;
inline constexpr std::uint32_t kTqDllProcessAttach = 1;

// Attach (reason 1): loads the resource module, then starts the field manager;
// returns 0 only when the resource module cannot be loaded. Detach (reason 0):
// stops the field manager (its catalog is emptied) and releases the resource
// module. Any other reason does nothing. The module handle is not used.
TQFD_C_API std::int32_t DllMain(HMODULE module, std::uint32_t reason);
// The field manager's Initialize() and Uninitialize(); the resource module is not touched.
TQFD_API bool InitDll();
TQFD_API bool UnloadDll();

// Runs the attach step when the library is loaded and the detach step when it
// is unloaded. Its one instance is theModuleManager.
class ModuleManager {
public:
  ModuleManager();
  ModuleManager(const ModuleManager&) = delete;
  ModuleManager& operator=(const ModuleManager&) = delete;
  ~ModuleManager();
};

// Finds the library's own module and attaches it; false when the module's name
// cannot be found (then nothing is attached and nothing is shown).
bool TqDbInitialize();
// Detaches the library's module; always true.
bool TqDbShutDown();
