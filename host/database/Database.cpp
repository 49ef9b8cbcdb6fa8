// The drawing database.
#include <tqhost/database/Database.h>

#include <algorithm>
#include <cwctype>

#include <tqhost/database/DbObject.h>
#include "database/DatabaseState.h"

namespace {

// Makes the key under which a summary property is kept, so that names match whatever their case.
// Null is read as the empty name.
std::wstring lowered(const wchar_t* text) {
  std::wstring out(text ? text : L"");
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

}  // namespace

TqDbDatabase::TqDbDatabase(const wchar_t* fileName) : fileName_(fileName ? fileName : L"") {
  TqHost::DatabaseState& s = TqHost::databaseState();
  // Ids are resolved through this number rather than a pointer, so an id that outlives its
  // database finds nothing. 0 is left for the null id.
  serial_ = s.nextSerial++;
  s.databases[serial_] = this;
}

TqDbDatabase::~TqDbDatabase() {
  // Ids stop resolving first, then every object goes at once; the objects do not
  // look at each other while the database destroys them.
  TqHost::databaseState().databases.erase(serial_);
  closing_ = true;
  table_.clear();
}

void TqDbDatabase::setFileName(const wchar_t* fileName) { fileName_ = fileName ? fileName : L""; }

const wchar_t* TqDbDatabase::summaryProperty(const wchar_t* name) const {
  auto it = properties_.find(lowered(name));
  // The pointer leads into the stored text and holds only until this property is set again or
  // erased.
  return it == properties_.end() ? L"" : it->second.c_str();
}

void TqDbDatabase::setSummaryProperty(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) {
    properties_.erase(lowered(name));
    return;
  }
  properties_[lowered(name)] = value;
}

int TqDbDatabase::addObject(TqDbObject* object, TqDbObjectId& id) {
  id = TqDbObjectId::kNull;
  if (!object) return TqDb::kInvalidInput;
  if (!object->isFree()) return TqDb::kAlreadyOwned;
  object->joinDatabase(this);
  // On success the object stays open for writing, and the caller has to close it. On failure id
  // stays null.
  object->open(true);
  id = object->objectId();
  return TqDb::kOk;
}

int TqDbDatabase::objectCount() const { return liveObjects_; }

TqDbObject* TqDbDatabase::objectAt(std::uint32_t handle) const {
  // A handle is the table index plus one, 0 meaning no object: with three entries, handle 3 reads
  // table_[2] and 4 gives null. A released slot also gives null.
  if (handle == 0 || handle > table_.size()) return nullptr;
  return table_[handle - 1].get();
}

std::uint32_t TqDbDatabase::insert(TqDbObject* object) {
  table_.emplace_back(object);
  ++liveObjects_;
  return static_cast<std::uint32_t>(table_.size());
}

void TqDbDatabase::reserveObjects(std::size_t more) {
  // At least doubling keeps repeated small requests from moving the table each time: a full table
  // of 100 asked for 1 more gets room for 200.
  if (table_.size() + more > table_.capacity()) table_.reserve(std::max(table_.size() + more, 2 * table_.size()));
}

void TqDbDatabase::release(TqDbObject* object) {
  std::uint32_t handle = object->handle_;
  if (handle == 0 || handle > table_.size() || table_[handle - 1].get() != object) return;
  // Ownership passes out without deleting the object. The empty slot stays, since erasing it would
  // shift the handles of all later objects.
  static_cast<void>(table_[handle - 1].release());
  --liveObjects_;
}
