// Objects of the drawing database.
#include <tqhost/database/DbObject.h>

#include <algorithm>
#include <new>

#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include "database/DatabaseState.h"
#include "database/ReadSoon.h"

// Implements the class-descriptor chain and the life of a database object: who holds it, how often
// it is open, and whether it counts as erased. Objects form a tree through holder_ and held_, and
// an object that enters a database takes its whole subtree along. Opens are kept as a stack of
// read/write flags, mirrored in the counters of the shared DatabaseState. An access without a
// fitting open is counted there, not refused. An object reached by id through tqdbOpenObject, or a
// database field through getField, comes back with one more open, which close() takes off.
bool TqRxClass::isDerivedFrom(const TqRxClass* other) const noexcept {
  if (!other) return false;
  for (const TqRxClass* c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

void* TqDbObject::operator new(std::size_t size) { return ::operator new(size); }

void TqDbObject::operator delete(void* block) noexcept { ::operator delete(block); }

TqDbObject::~TqDbObject() {
  TqHost::DatabaseState& s = TqHost::databaseState();
  // Opens still outstanding leave the global count here, since no close() can follow for this
  // object.
  s.openObjects -= static_cast<int>(opens_.size());
  // A database that is being destroyed takes all its objects at once; they must
  // not look at each other then.
  if (database_ && database_->closing()) return;
  // Detaching from the holder comes first, so that its lists keep no pointer to this object.
  leaveHolder();
  if (database_) database_->release(this);
  std::vector<TqDbObject*> held;
  held.swap(held_);
  // One pass: each held object forgets this one, then goes (in memory, what an
  // object holds is its own) or stays with the database, erased. What one of
  // them holds is its own, so deleting it touches none of the others. The
  // objects lie apart in the heap: each is asked for some ahead of its turn.
  constexpr std::size_t kAhead = TqHost::kReadAhead;
  const std::size_t n = held.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      for (std::size_t line = 0; line < 5; ++line)  // as far as a field's members reach
        TqHost::readSoon(reinterpret_cast<const char*>(held[i + kAhead]) + 64 * line);
    TqDbObject* h = held[i];
    // Cleared before the delete, so that the held object's own destructor finds no holder to call
    // back into.
    h->holder_ = nullptr;
    if (!database_) {
      delete h;
    } else {
      // With holder_ gone, isErased() can no longer learn this from above, so the object needs its
      // own flag.
      h->erased_ = true;
    }
  }
}

const TqRxClass* TqDbObject::desc() {
  static const TqRxClass c("TqDbObject", nullptr);
  return &c;
}

const TqRxClass* TqDbObject::isA() const { return desc(); }

TqDbObjectId TqDbObject::objectId() const {
  if (!database_) return TqDbObjectId::kNull;
  return TqDbObjectAccess::makeId(database_->serial(), handle_);
}

// Erasure is inherited: an object counts as erased as soon as one holder above it is erased or
// dropped, though its own flags are unset.
bool TqDbObject::isErased() const {
  if (!database_) return false;
  for (const TqDbObject* o = this; o; o = o->holder_)
    if (o->erased_ || o->dropped_) return true;
  return false;
}

bool TqDbObject::isReadEnabled() const { return !database_ || !opens_.empty(); }

// One write open anywhere in the stack is enough, even beneath later read opens.
bool TqDbObject::isWriteEnabled() const {
  return !database_ || std::find(opens_.begin(), opens_.end(), true) != opens_.end();
}

int TqDbObject::close() {
  if (!database_) return TqDb::kOk;
  TqHost::DatabaseState& s = TqHost::databaseState();
  if (opens_.empty()) {
    ++s.strayCloses;
    return TqDb::kWasNotOpen;
  }
  // The latest open goes first: after a write open and then a read open, one close() leaves the
  // object writable, a second leaves it closed.
  opens_.pop_back();
  --s.openObjects;
  return TqDb::kOk;
}

int TqDbObject::erase() {
  if (!database_) return TqDb::kNotInDatabase;
  noteAccess(true);
  // Only the flag changes; the object stays in the database and with its holder.
  erased_ = true;
  return TqDb::kOk;
}

bool TqDbObject::hasFields() const {
  noteAccess(false);
  return !namedFields_.empty();
}

int TqDbObject::getField(const wchar_t* name, TqDbField*& field, int mode) {
  field = nullptr;
  noteAccess(false);
  if (!name) return TqDb::kInvalidInput;
  if (mode != TqDb::kForRead && mode != TqDb::kForWrite) return TqDb::kInvalidOpenMode;
  TqDbField* found = namedField(name);
  if (!found) return TqDb::kKeyNotFound;
  // Fields outside a database are handed out without an open, and close() on them is a no-op that
  // returns kOk.
  if (found->database_) found->open(mode == TqDb::kForWrite);
  field = found;
  return TqDb::kOk;
}

int TqDbObject::setField(const wchar_t* name, TqDbField* field, TqDbObjectId& fieldId) {
  fieldId = TqDbObjectId::kNull;
  if (!name || !*name || !field) return TqDb::kInvalidInput;
  auto entry =
      std::find_if(namedFields_.begin(), namedFields_.end(), [name](const auto& e) { return e.first == name; });
  if (entry != namedFields_.end() && entry->second == field) {
    // Attached already: hand it back as a new attachment would be.
    if (field->database_) field->open(true);
    fieldId = field->objectId();
    return TqDb::kOk;
  }
  // Taking in itself or one of its holders would close a loop, and the walks along holder_ would
  // never end.
  if (!field->isFree() || isSelfOrHolder(field)) return TqDb::kAlreadyOwned;
  noteAccess(true);
  if (entry != namedFields_.end()) {
    // The replaced field loses its name but stays in held_, so this object still owns it.
    setDropped(entry->second, true);
    entry->second = field;
  } else {
    namedFields_.emplace_back(name, field);
  }
  takeOver(field);
  if (field->database_) field->open(true);
  fieldId = field->objectId();
  return TqDb::kOk;
}

void TqDbObject::noteAccess(bool write) const {
  if (!database_) return;
  if (opens_.empty() || (write && !isWriteEnabled())) ++TqHost::databaseState().closedAccesses;
}

void TqDbObject::forgetHeld(TqDbObject* held) {
  held_.erase(std::remove(held_.begin(), held_.end(), held), held_.end());
  namedFields_.erase(
      std::remove_if(namedFields_.begin(), namedFields_.end(), [held](const auto& e) { return e.second == held; }),
      namedFields_.end());
}

void TqDbObject::takeOver(TqDbObject* held) {
  held_.push_back(held);  // first: when there is no room, nothing has changed
  held->holder_ = this;
  held->dropped_ = false;
  if (database_) held->joinDatabase(database_);
}

void TqDbObject::roomToTakeOver(const std::vector<TqDbObject*>& objects) {
  // Growing to at least double keeps repeated small additions from reallocating each time: with 10
  // held and room for 10, adding one reserves max(11, 20) = 20.
  if (held_.size() + objects.size() > held_.capacity())
    held_.reserve(std::max(held_.size() + objects.size(), 2 * held_.size()));
  if (!database_) return;
  std::size_t joining = 0;
  // Each object brings its subtree: one that holds two, one of which holds another, counts as 4.
  for (const TqDbObject* object : objects) joining += object->treeSize();
  database_->reserveObjects(joining);
}

std::size_t TqDbObject::treeSize() const {
  std::size_t size = 1;
  for (const TqDbObject* h : held_) size += h->treeSize();
  return size;
}

TqDbField* TqDbObject::namedField(const wchar_t* name) const {
  if (!name) return nullptr;
  for (const auto& e : namedFields_)
    if (e.first == name) return e.second;
  return nullptr;
}

bool TqDbObject::isSelfOrHolder(const TqDbObject* candidate) const {
  for (const TqDbObject* o = this; o; o = o->holder_)
    if (o == candidate) return true;
  return false;
}

void TqDbObject::joinDatabase(TqDbDatabase* database) {
  database_ = database;
  // The handle comes from the insertion, so an object's id is null until it has joined; holders
  // are inserted before what they hold.
  handle_ = database->insert(this);
  for (TqDbObject* h : held_) h->joinDatabase(database);
}

void TqDbObject::leaveHolder() {
  TqDbObject* holder = holder_;
  holder_ = nullptr;
  // While the database closes, the holder may already be destroyed, so it is not touched.
  if (holder && !(database_ && database_->closing())) holder->forgetHeld(this);
}

void TqDbObject::open(bool write) {
  opens_.push_back(write);
  ++TqHost::databaseState().openObjects;
  ++TqHost::databaseState().opensMade;
}

int tqdbOpenObject(TqDbObject*& object, TqDbObjectId id, const TqRxClass* desc, int mode, bool openErased) {
  // Cleared first, so each failing return leaves the caller with null and no open to undo.
  object = nullptr;
  if (id.isNull()) return TqDb::kNullObjectId;
  TqDbObject* found = TqDbObjectAccess::resolve(id);
  if (!found) return TqDb::kInvalidObjectId;
  if (!openErased && found->isErased()) return TqDb::kWasErased;
  if (desc && !found->isKindOf(desc)) return TqDb::kNotThatKind;
  if (mode != TqDb::kForRead && mode != TqDb::kForWrite) return TqDb::kInvalidOpenMode;
  found->open(mode == TqDb::kForWrite);
  object = found;
  return TqDb::kOk;
}
