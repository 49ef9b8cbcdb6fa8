// The host's entry point of the library and the registration of its service.
#include <tqfdui/lifecycle/ModuleEntry.h>

#include <tqhost/runtime/Services.h>
#include <tqhost/runtime/SysRegistry.h>

int tqrxEntryPoint(int message, void* appHandle) {
  switch (message) {
    case TqRx::kInitAppMsg: {
      // A host without a dynamic linker still gets the rest of the initialisation.
      if (TqRxDynamicLinker* linker = TqRxDynamicLinker::cast(tqrxSysRegistry()->at(kTqRxDynamicLinkerKey)))
        linker->initApplication(appHandle);
      tqrxRegisterAppMDIAware(appHandle);
      if (!tqrxServiceIsRegistered(kTqFieldUiService)) tqrxRegisterService(kTqFieldUiService);
      break;
    }
    case TqRx::kUnloadAppMsg: UnloadTqrx(); break;
    default: break;
  }
  return 0;
}

int InitTqrx() {
  if (!tqrxServiceIsRegistered(kTqFieldUiService)) tqrxRegisterService(kTqFieldUiService);
  return 1;
}

int UnloadTqrx() {
  if (!tqrxServiceIsRegistered(kTqFieldUiService)) return 1;
  if (TqRxDictionary* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey)))
    delete services->remove(kTqFieldUiService);
  return 1;
}
