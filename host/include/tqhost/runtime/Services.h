// Services, loadable modules and the modules registered under a category.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/runtime/SysRegistry.h>

// Messages that the host sends to a module's entry point `tqrxEntryPoint`
// (message number, application handle) → 0 for success.
namespace TqRx {
enum AppMsgCode : int { kInitAppMsg = 1, kUnloadAppMsg = 2 };
}
using TqRxEntryPointFn = int (*)(int message, void* appHandle);
inline constexpr const char* kTqRxEntryPointSymbol = "tqrxEntryPoint";

// The application handle that the host hands to modules.
TQHOST_API void* tqrxApplicationHandle();

TQHOST_API bool tqrxServiceIsRegistered(const wchar_t* serviceName);
// Registers a service for the module that makes the call; registering a name
// that is taken hands back the existing service.
TQHOST_API TqRxService* tqrxRegisterService(const wchar_t* serviceName);
// Tells the host that the application handed over may be used with several documents.
TQHOST_API void tqrxRegisterAppMDIAware(void* appHandle);

// Loads a module and sends it the initialisation message. A name without '/' is
// looked for in the host's module folders. Loading a module that is loaded
// already succeeds without a second message. `printIt`: the host reports the
// outcome on its command line. `asCommand`: the load was asked for by a command.
// False when the file is missing, is not a module, or its entry point refuses.
TQHOST_API bool tqrxLoadModule(const wchar_t* moduleName, bool printIt, bool asCommand);
// Sends the unload message and unloads the module; by path or by file name.
TQHOST_API bool tqrxUnloadModule(const wchar_t* moduleName, bool asCommand = false);
// True when a loaded module has this file name (folders and case are ignored).
TQHOST_API bool tqrxAppIsLoaded(const wchar_t* fileName);
// The address of a function of a registered service, or null.
TQHOST_API void* tqrxGetServiceSymbolAddr(const wchar_t* serviceName, const wchar_t* symbol);

// A module registered with the host under a category.
struct TQDB_SPECIAL_MODULE_INFO {
  CStdStr modulePath;
  CStdStr description;
  CStdContainer<CStdStr> commands;
};

// A list of module records; it owns them (and may hold null entries).
class TQHOST_API TqSpecialModuleList {
public:
  TqSpecialModuleList() = default;
  TqSpecialModuleList(const TqSpecialModuleList&) = delete;
  TqSpecialModuleList& operator=(const TqSpecialModuleList&) = delete;
  ~TqSpecialModuleList();
  int length() const { return items_.length(); }
  TQDB_SPECIAL_MODULE_INFO* at(int index) const { return items_.at(index); }
  void append(TQDB_SPECIAL_MODULE_INFO* record) { items_.append(record); }

private:
  TqArray<TQDB_SPECIAL_MODULE_INFO*> items_;
};

// Appends the modules registered under `category`, in registration order.
// False when nothing is registered under it.
TQHOST_API bool tqrxReadRegisteredSpecialModules(const wchar_t* category, TqSpecialModuleList& list);
// Registers a module under a category.
TQHOST_API void tqrxRegisterSpecialModule(const wchar_t* category, const wchar_t* modulePath,
                                          const wchar_t* description = nullptr);
