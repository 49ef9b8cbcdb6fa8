// The testing face of the stand-in host.
#include <tqhost/testing/HostTesting.h>

#include <cwctype>

#include <tqhost/database/DbField.h>
#include <tqhost/runtime/FieldDialogSettings.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/runtime/SysRegistry.h>
#include <tqhost/runtime/SystemVariables.h>
#include "database/DatabaseState.h"
#include "database/FieldReferences.h"
#include "runtime/HostState.h"

namespace TqHostTesting {

const std::vector<MessageRecord>& messages() { return TqHost::state().messages; }

void clearMessages() {
  TqHost::state().messages.clear();
  TqHost::state().waitingMessages.clear();
}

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

Counters counters() {
  Counters out = TqHost::state().counters;
  const TqHost::DatabaseState& db = TqHost::databaseState();
  out.liveFields = static_cast<int>(db.liveFields.size());
  out.badFieldDeletes = db.badFieldDeletes;
  out.liveFieldValues = db.liveFieldValues;
  out.openObjects = db.openObjects;
  out.opensMade = db.opensMade;
  out.strayCloses = db.strayCloses;
  out.closedAccesses = db.closedAccesses;
  return out;
}

bool isLiveField(const TqDbField* field) { return field && TqHost::databaseState().liveFields.count(field) > 0; }

int openCount(const TqDbObject* object) {
  return object && object->database() ? TqDbObjectAccess::openCount(object) : 0;
}

std::wstring fieldCode(const TqDbField* field) { return field ? TqDbObjectAccess::code(field) : std::wstring(); }

std::wstring heldEvaluatedText(const TqDbField* field) {
  return field ? TqDbObjectAccess::evaluatedText(field) : std::wstring();
}

std::vector<TqDbField*> subFields(const TqDbField* field) {
  return field ? TqDbObjectAccess::subFields(field) : std::vector<TqDbField*>();
}

TqDbObject* holderOf(const TqDbObject* object) { return object ? TqDbObjectAccess::holder(object) : nullptr; }

std::wstring referenceText(int type, unsigned number) {
  std::wstring out;
  TqHost::appendReference(out, type, number);
  return out;
}

std::wstring nestedCode(int levels) {
  std::wstring code;
  for (int i = 0; i < levels; ++i) code += TqHost::kFieldStartMarker;
  code += L'x';
  for (int i = 0; i < levels; ++i) code += TqHost::kFieldEndMarker;
  return code;
}

void setClock(const std::tm& localTime) { TqHost::databaseState().clock = localTime; }

void useSystemClock() { TqHost::databaseState().clock.reset(); }

void setResourceObserver(ResourceObserver observer) { TqHost::state().resourceObserver = observer; }

HINSTANCE hostResourceModule() { return &TqHost::state().hostStrings; }

void reset() {
  TqHost::State& s = TqHost::state();
  s.messages.clear();
  s.waitingMessages.clear();
  TqHost::setDefaultSysVars(s);
  s.moduleFolders.clear();
  s.resourceFolders.clear();
  s.loadAttempts.clear();
  s.specialModules.clear();
  s.currentResource = nullptr;
  s.resourceObserver = nullptr;
  int liveBuffers = s.counters.liveStringBuffers;
  int liveModules = s.counters.liveResourceModules;
  int liveElements = s.counters.liveFormatElements;
  int liveDocuments = s.counters.liveXmlDocuments;
  int liveObjects = s.counters.liveCFObjects;
  s.counters = Counters{};
  s.counters.liveStringBuffers = liveBuffers;  // live counts describe objects, not history
  s.counters.liveResourceModules = liveModules;
  s.counters.liveFormatElements = liveElements;
  s.counters.liveXmlDocuments = liveDocuments;
  s.counters.liveCFObjects = liveObjects;
  TqHost::resetDatabases();
  tqHostSetProposedField(nullptr);
}

}  // namespace TqHostTesting
