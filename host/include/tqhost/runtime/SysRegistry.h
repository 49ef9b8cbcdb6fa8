// The host's system registry: a dictionary of runtime objects, among them the
// dynamic linker ("DynamicLinker") and the service dictionary ("ServiceDictionary").
#pragma once

#include <tqhost/base/Cxx20.h>

#include <map>
#include <string>

#include <tqhost/base/HostExport.h>

// Base of every object the registry holds.
class TQHOST_API TqRxObject {
public:
  TqRxObject() = default;
  TqRxObject(const TqRxObject&) = delete;
  TqRxObject& operator=(const TqRxObject&) = delete;
  virtual ~TqRxObject();
};

// A dictionary of runtime objects by name; it owns what it holds.
class TQHOST_API TqRxDictionary : public TqRxObject {
public:
  ~TqRxDictionary() override;
  // The object as a dictionary, or null.
  static TqRxDictionary* cast(TqRxObject* object);

  // The object stored under key, or null.
  TqRxObject* at(const wchar_t* key) const;
  bool has(const wchar_t* key) const;
  // Stores object under key unless the key is taken; returns the object stored
  // under the key afterwards (the earlier one when it was taken).
  TqRxObject* atPutIfAbsent(const wchar_t* key, TqRxObject* object);
  // Takes the entry out and hands back its object, which the caller destroys;
  // null when there is no such entry.
  TqRxObject* remove(const wchar_t* key);
  int numEntries() const { return static_cast<int>(entries_.size()); }

private:
  std::map<std::wstring, TqRxObject*> entries_;
};

// A service registered with the host. It knows the module that registered it, so
// that functions can be found in that module by name.
class TQHOST_API TqRxService : public TqRxObject {
public:
  TqRxService(std::wstring name, std::string modulePath);
  const std::wstring& name() const { return name_; }
  // The file of the module that registered the service; empty for a service
  // registered in process by a test.
  const std::string& modulePath() const { return modulePath_; }
  // Functions that a service registered in process offers by name.
  std::map<std::string, void*>& inProcessSymbols() { return symbols_; }
  // The address of a function of the service's module, or null.
  void* symbolAddress(const char* symbol) const;

private:
  std::wstring name_;
  std::string modulePath_;
  std::map<std::string, void*> symbols_;
};

// Finds services' functions by name.
class TQHOST_API TqRxDynamicLinker : public TqRxObject {
public:
  static TqRxDynamicLinker* cast(TqRxObject* object);
  // Takes the application handle from a module's initialisation.
  void initApplication(void* appHandle);
  // The address of the function `symbol` of the registered service, or null
  // when the service is not registered or its module has no such function.
  void* getSymbolAddress(const wchar_t* serviceName, const char* symbol) const;
};

// The system registry.
TQHOST_API TqRxDictionary* tqrxSysRegistry();

inline constexpr const wchar_t* kTqRxDynamicLinkerKey = L"DynamicLinker";
inline constexpr const wchar_t* kTqRxServiceDictionaryKey = L"ServiceDictionary";
