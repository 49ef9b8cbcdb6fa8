// The testing face of the stand-in host.
#include <tqhost/testing/HostTesting.h>

#include <cwctype>

#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/runtime/FieldDialogSettings.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/runtime/SysRegistry.h>
#include <tqhost/runtime/SystemVariables.h>
#include "HostPrivate.h"
#include "database/FieldReferences.h"

namespace TqHostTesting {
namespace {

// Lets tests script and inspect the host by working on its shared state, which is reached through
// tqhostPrivate(). Setters leave values there for later host calls to find; observers hand out
// references into that state or copies taken from it. The field makers at the end use the ordinary
// database calls instead, so their objects are counted like any others. The leak check depends on
// order: imbalances are collected first, then everything is reset, and then what is still alive is
// counted.
TqHost::State& hostState() { return tqhostPrivate().hostState(); }
TqHost::DatabaseState& databaseState() { return tqhostPrivate().databaseState(); }

}  // namespace

// The reference is to the host's own list, so its contents change with later messages and vanish
// on clearMessages or reset; copy it to keep it.
const std::vector<MessageRecord>& messages() { return hostState().messages; }

void clearMessages() {
  hostState().messages.clear();
  hostState().waitingMessages.clear();
}

// Goes through tqedSetVar like any other caller, with the value marked RTSHORT because it sits in
// rint.
void setSysVar(const wchar_t* name, short value) {
  TqResBuf buffer;
  buffer.restype = RTSHORT;
  buffer.resval.rint = value;
  tqedSetVar(name, &buffer);
}

void refuseSysVar(const wchar_t* name) {
  if (!name) return;
  std::wstring key(name);
  // The key is folded to lower case, so "LUNITS" and "lunits" mark the same entry.
  for (auto& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  // Indexing makes the entry when the variable has none yet, so a name the host does not know can
  // be refused too.
  hostState().sysVars[key].refused = true;
}

void resetSysVars() { tqhostPrivate().setDefaultSysVars(hostState()); }

void setModuleFolders(const std::vector<std::string>& folders) { hostState().moduleFolders = folders; }

void setResourceFolders(const std::vector<std::string>& folders) { hostState().resourceFolders = folders; }

void setXmlWholeDocumentLimit(std::uint64_t bytes) { hostState().xmlWholeDocumentLimit = bytes; }

const std::vector<LoadAttempt>& loadAttempts() { return hostState().loadAttempts; }

void clearLoadAttempts() { hostState().loadAttempts.clear(); }

void registerService(const wchar_t* name, const std::map<std::string, void*>& symbols) {
  auto* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey));
  if (!services || !name) return;
  // The earlier service must go first: atPutIfAbsent leaves an existing entry in place, and the
  // new symbols would never be seen.
  delete services->remove(name);
  auto* service = new TqRxService(name, std::string());
  // The symbols are filled in before the service enters the dictionary, so it is complete once it
  // can be found.
  service->inProcessSymbols() = symbols;
  services->atPutIfAbsent(name, service);
}

bool unregisterService(const wchar_t* name) {
  auto* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey));
  if (!services) return false;
  // The caller of remove owns what it hands back. For an unknown name that is null: the delete
  // does nothing and the answer is false.
  TqRxObject* removed = services->remove(name);
  delete removed;
  return removed != nullptr;
}

void registerSpecialModule(const wchar_t* category, const wchar_t* path) {
  tqrxRegisterSpecialModule(category, path, nullptr);
}

// The database keeps its numbers in a state of its own, so they are laid over a copy of the host's
// counters. The result is a snapshot that later calls do not change.
Counters counters() {
  Counters out = hostState().counters;
  const TqHost::DatabaseState& db = databaseState();
  out.liveFields = static_cast<int>(db.liveFields);
  out.badFieldDeletes = db.badFieldDeletes;
  out.liveFieldValues = db.liveFieldValues;
  out.openObjects = db.openObjects;
  out.opensMade = db.opensMade;
  out.strayCloses = db.strayCloses;
  out.closedAccesses = db.closedAccesses;
  return out;
}

bool isLiveField(const TqDbField* field) { return field && tqhostPrivate().isLiveField(field); }

// An object that belongs to no database has no opens to count, so it gives 0 without being looked
// up.
int openCount(const TqDbObject* object) { return object && object->database() ? tqhostPrivate().openCount(object) : 0; }

std::wstring fieldCode(const TqDbField* field) { return field ? tqhostPrivate().fieldCode(field) : std::wstring(); }

std::wstring heldEvaluatedText(const TqDbField* field) {
  return field ? tqhostPrivate().evaluatedText(field) : std::wstring();
}

std::vector<TqDbField*> subFields(const TqDbField* field) {
  return field ? tqhostPrivate().subFields(field) : std::vector<TqDbField*>();
}

TqDbObject* holderOf(const TqDbObject* object) { return object ? TqDbObjectAccess::holder(object) : nullptr; }

std::wstring referenceText(int type, unsigned number) {
  std::wstring out;
  tqhostPrivate().appendReference(out, type, number);
  return out;
}

// For 2 levels this gives two start markers, "x" and two end markers; for 0 or fewer, just "x".
std::wstring nestedCode(int levels) {
  std::wstring code;
  for (int i = 0; i < levels; ++i) code += TqHost::kFieldStartMarker;
  code += L'x';
  for (int i = 0; i < levels; ++i) code += TqHost::kFieldEndMarker;
  return code;
}

void setClock(const std::tm& localTime) { databaseState().clock = localTime; }

// An empty clock stands for the system's time.
void useSystemClock() { databaseState().clock.reset(); }

void setResourceObserver(ResourceObserver observer) { hostState().resourceObserver = observer; }

HINSTANCE hostResourceModule() { return &hostState().hostStrings; }

void reset() {
  TqHost::State& s = hostState();
  s.messages.clear();
  s.waitingMessages.clear();
  tqhostPrivate().setDefaultSysVars(s);
  s.moduleFolders.clear();
  s.resourceFolders.clear();
  s.loadAttempts.clear();
  s.specialModules.clear();
  s.currentResource = nullptr;
  s.resourceObserver = nullptr;
  // These objects outlive a reset, so their counts are carried over the wipe. Were a count of 2
  // set to zero, it would fall to -2 once both objects were released.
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
  // The database counters are not part of s.counters; they belong to the database state, which is
  // dealt with here.
  tqhostPrivate().resetDatabases();
  tqHostSetProposedField(nullptr);
}

std::vector<std::string> unbalancedObjects() {
  const Counters c = counters();
  std::vector<std::string> problems;
  // Reports any count other than zero, so an empty list means that opens and closes balanced. A
  // count of 2 gives, for example, "2 database object opens were left open".
  auto check = [&](int count, const char* what) {
    if (count != 0) problems.push_back(std::to_string(count) + " " + what);
  };
  check(c.openObjects, "database object opens were left open");
  check(c.closedAccesses, "uses of database objects that were not open");
  check(c.strayCloses, "closes of database objects that were not open");
  check(c.badFieldDeletes, "deletes of fields that were not alive (deleted twice)");
  return problems;
}

std::vector<std::string> finishAndFindLeaks() {
  // Must come before the reset, which starts the event counts again and closes the documents.
  std::vector<std::string> problems = unbalancedObjects();
  reset();
  // Fields that lived in a drawing went with it in the reset, so those still counted here are in
  // memory with nobody to delete them.
  const Counters c = counters();
  if (c.liveFields != 0) problems.push_back(std::to_string(c.liveFields) + " fields in memory leaked");
  if (c.liveFieldValues != 0) problems.push_back(std::to_string(c.liveFieldValues) + " field values leaked");
  return problems;
}

// The field is in no database yet: the caller holds it until it passes it on, as newDrawingField
// does with setField.
TqDbField* newMemoryField(const wchar_t* code) {
  auto* field = new TqDbField;
  field->setFieldCode(code, TqDbField::kTakeChildren, nullptr);
  return field;
}

TqDbObjectId newDrawingField(const wchar_t* code, TqDbObjectId* textId) {
  auto* text = new TqDbText;
  TqDbObjectId madeTextId;
  // The text joins the database before it receives the field, so that setField can place the field
  // there too and give it an id.
  tqdbHostApplicationServices()->workingDatabase()->addObject(text, madeTextId);
  TqDbField* field = newMemoryField(code);
  TqDbObjectId fieldId;
  text->setField(L"TEXT", field, fieldId);
  // Both objects are still open after being added. Without these closes, unbalancedObjects would
  // report them.
  field->close();
  text->close();
  if (textId) *textId = madeTextId;
  return fieldId;
}

// The close follows at once, so openCount is as before, though opensMade has grown by one. The
// field comes back closed: it suits observers such as fieldCode and subFields, while ordinary use
// of it would count as a closed access.
TqDbField* peekField(TqDbObjectId id) {
  TqDbField* field = nullptr;
  if (tqdbOpenObject(field, id, nullptr, TqDb::kForRead, true) != TqDb::kOk) return nullptr;
  field->close();
  return field;
}

}  // namespace TqHostTesting
