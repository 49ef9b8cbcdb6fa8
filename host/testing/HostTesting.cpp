// The testing face of the stand-in host.
#include "testing/HostTesting.h"

#include <cwctype>

#include "runtime/HostState.h"
#include "runtime/ResourceModules.h"
#include "runtime/SysRegistry.h"
#include "runtime/SystemVariables.h"

namespace TqHostTesting {

const std::vector<MessageRecord>& messages() { return TqHost::state().messages; }

void clearMessages() { TqHost::state().messages.clear(); }

void setSysVar(const wchar_t* name, short value) {
  TqResBuf buffer;
  buffer.restype = RTSHORT;
  buffer.resval.rint = value;
  tqedSetVar(name, &buffer);
}

void refuseSysVar(const wchar_t* name) {
  if (!name) return;
  std::wstring key(name);
  for (auto& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  TqHost::state().sysVars[key].refused = true;
}

void resetSysVars() { TqHost::setDefaultSysVars(TqHost::state()); }

void setModuleFolders(const std::vector<std::string>& folders) { TqHost::state().moduleFolders = folders; }

void setResourceFolders(const std::vector<std::string>& folders) { TqHost::state().resourceFolders = folders; }

const std::vector<LoadAttempt>& loadAttempts() { return TqHost::state().loadAttempts; }

void clearLoadAttempts() { TqHost::state().loadAttempts.clear(); }

void registerService(const wchar_t* name, const std::map<std::string, void*>& symbols) {
  auto* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey));
  if (!services || !name) return;
  delete services->remove(name);
  auto* service = new TqRxService(name, std::string());
  service->inProcessSymbols() = symbols;
  services->atPutIfAbsent(name, service);
}

bool unregisterService(const wchar_t* name) {
  auto* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey));
  if (!services) return false;
  TqRxObject* removed = services->remove(name);
  delete removed;
  return removed != nullptr;
}

void registerSpecialModule(const wchar_t* category, const wchar_t* path) {
  tqrxRegisterSpecialModule(category, path, nullptr);
}

void clearSpecialModules() { TqHost::state().specialModules.clear(); }

Counters counters() { return TqHost::state().counters; }

void setResourceObserver(ResourceObserver observer) { TqHost::state().resourceObserver = observer; }

HINSTANCE hostResourceModule() { return &TqHost::state().hostStrings; }

void reset() {
  TqHost::State& s = TqHost::state();
  s.messages.clear();
  TqHost::setDefaultSysVars(s);
  s.moduleFolders.clear();
  s.resourceFolders.clear();
  s.loadAttempts.clear();
  s.specialModules.clear();
  s.currentResource = nullptr;
  s.resourceObserver = nullptr;
  int liveBuffers = s.counters.liveStringBuffers;
  int liveModules = s.counters.liveResourceModules;
  int liveDocuments = s.counters.liveXmlDocuments;
  int liveObjects = s.counters.liveCFObjects;
  s.counters = Counters{};
  s.counters.liveStringBuffers = liveBuffers;  // live counts describe objects, not history
  s.counters.liveResourceModules = liveModules;
  s.counters.liveXmlDocuments = liveDocuments;
  s.counters.liveCFObjects = liveObjects;
}

}  // namespace TqHostTesting
