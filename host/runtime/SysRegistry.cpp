// The host's system registry, its dictionaries, services and the dynamic linker.
#include <tqhost/runtime/SysRegistry.h>

#include <dlfcn.h>

#include "runtime/HostState.h"

// Implements the registry: dictionaries that own named objects, services that know where their
// symbols come from, and a linker that joins the two. A symbol request goes from the linker to the
// service dictionary and on to the named service, which tries its own symbol map before its
// module. A missing entry or an object of the wrong type ends the search with null.
TqRxObject::~TqRxObject() = default;

// Deletes the stored objects, so an object must not sit under two keys or be deleted elsewhere
// while it is stored.
TqRxDictionary::~TqRxDictionary() {
  for (auto& entry : entries_) delete entry.second;
}

TqRxDictionary* TqRxDictionary::cast(TqRxObject* object) { return dynamic_cast<TqRxDictionary*>(object); }

TqRxObject* TqRxDictionary::at(const wchar_t* key) const {
  if (!key) return nullptr;
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

bool TqRxDictionary::has(const wchar_t* key) const { return key && entries_.count(key) > 0; }

// Returns what the key holds afterwards, which is the older object if the key was taken. A caller
// that gets back another pointer, or null, still owns its object.
TqRxObject* TqRxDictionary::atPutIfAbsent(const wchar_t* key, TqRxObject* object) {
  if (!key) return nullptr;
  auto [it, inserted] = entries_.emplace(key, object);
  return it->second;
}

// Ownership passes to the caller, who has to delete the returned object.
TqRxObject* TqRxDictionary::remove(const wchar_t* key) {
  if (!key) return nullptr;
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  TqRxObject* object = it->second;
  entries_.erase(it);
  return object;
}

TqRxService::TqRxService(std::wstring name, std::string modulePath)
    : name_(std::move(name)), modulePath_(std::move(modulePath)) {}

void* TqRxService::symbolAddress(const char* symbol) const {
  if (!symbol) return nullptr;
  auto it = symbols_.find(symbol);
  if (it != symbols_.end()) return it->second;
  if (modulePath_.empty()) return nullptr;
  // Looked up afresh each time, so that a service never keeps its module loaded.
  void* dl = dlopen(modulePath_.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!dl) return nullptr;
  void* address = dlsym(dl, symbol);
  // Gives back the reference that dlopen added. The address stays usable only while something else
  // keeps the module loaded.
  dlclose(dl);
  return address;
}

TqRxDynamicLinker* TqRxDynamicLinker::cast(TqRxObject* object) { return dynamic_cast<TqRxDynamicLinker*>(object); }

void TqRxDynamicLinker::initApplication(void*) { ++TqHost::state().counters.linkerHandOvers; }

void* TqRxDynamicLinker::getSymbolAddress(const wchar_t* serviceName, const char* symbol) const {
  TqRxDictionary* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey));
  if (!services) return nullptr;
  auto* service = dynamic_cast<TqRxService*>(services->at(serviceName));
  return service ? service->symbolAddress(symbol) : nullptr;
}

TqRxDictionary* tqrxSysRegistry() { return TqHost::state().registry; }
