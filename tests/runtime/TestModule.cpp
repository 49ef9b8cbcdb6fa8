// A loadable module for the runtime tests: it registers a service on the host's
// initialisation message, removes it on the unload message, and counts both.
#include <tqhost/runtime/Services.h>
#include <tqhost/runtime/SysRegistry.h>

namespace {
int gInitMessages = 0;
int gUnloadMessages = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) int tqrxEntryPoint(int message, void*) {
  if (message == TqRx::kInitAppMsg) {
    ++gInitMessages;
    tqrxRegisterService(L"TqTestService");
  } else if (message == TqRx::kUnloadAppMsg) {
    ++gUnloadMessages;
    auto* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey));
    delete services->remove(L"TqTestService");
  }
  return 0;
}

extern "C" __attribute__((visibility("default"))) int testModuleAnswer() { return 42; }
extern "C" __attribute__((visibility("default"))) int testModuleInitMessages() { return gInitMessages; }
extern "C" __attribute__((visibility("default"))) int testModuleUnloadMessages() { return gUnloadMessages; }
