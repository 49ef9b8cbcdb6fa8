// Objects of the drawing database: class descriptors, the object base class with
// its named fields, and opening an object by id.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/database/DbStatus.h>
#include <tqhost/database/ObjectId.h>

class TqDbDatabase;
class TqDbField;

// The run-time description of a database class, for kind tests.
class TQHOST_API TqRxClass {
public:
  constexpr TqRxClass(const char* name, const TqRxClass* parent) noexcept : name_(name), parent_(parent) {}
  const char* name() const noexcept { return name_; }
  const TqRxClass* parent() const noexcept { return parent_; }
  // True for this class and for every class it derives from; false for null.
  bool isDerivedFrom(const TqRxClass* other) const noexcept;

private:
  const char* name_;
  const TqRxClass* parent_;
};

// An object of the drawing database. It lives either in memory, where it belongs
// to whoever made it (or to the object that holds it), or in a database, which
// then owns it and gives it an id. An object in a database is opened (for read or
// for write) before use and closed after; opens nest, each one ended by a close.
//
// Objects hold other objects: an object holds its named fields, a field its
// sub-fields. What an object holds lives where the object lives: in memory the
// object owns it and deletes it with itself, in a database the database does.
// Deleting an object is always safe: its holder forgets it, its database lets go
// of its id (the id stops being valid), and what it held in memory goes with it.
class TQHOST_API TqDbObject {
public:
  // Objects are made with the class's own allocation, in the host's heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

  TqDbObject() = default;
  TqDbObject(const TqDbObject&) = delete;
  TqDbObject& operator=(const TqDbObject&) = delete;
  virtual ~TqDbObject();

  static const TqRxClass* desc();
  virtual const TqRxClass* isA() const;
  // True when the object is of the class desc or of a class derived from it.
  bool isKindOf(const TqRxClass* desc) const { return isA()->isDerivedFrom(desc); }

  // The id of the object in its database; TqDbObjectId::kNull for an object in memory.
  TqDbObjectId objectId() const;
  // The database that holds the object; null for an object in memory.
  TqDbDatabase* database() const { return database_; }
  // True for an object in a database that was erased, or that left the object
  // holding it (a sub-field dropped from its parent's code, a replaced named field),
  // or whose holder is erased. Objects in memory are never erased.
  bool isErased() const;
  // True when something other than its maker owns the object: a database, or an
  // object that holds it (a parent field, an object holding it under a name).
  // False for an object in memory that nobody has taken over: its maker deletes it.
  bool isOwned() const { return database_ || holder_; }
  // True while the object is open (for read or for write), or lives in memory.
  bool isReadEnabled() const;
  // True while the object is open for write, or lives in memory.
  bool isWriteEnabled() const;

  // Ends one open of an object in a database: kOk, or kWasNotOpen when it was not
  // open. An object in memory is never opened; closing it does nothing (kOk).
  int close();
  // Erases an object in a database (it stays until the database closes, but is no
  // longer opened unless erased objects are asked for): kOk, or kNotInDatabase.
  int erase();

  // True when the object holds at least one named field.
  bool hasFields() const;
  // The field held under name (names match exactly). In a database the field is
  // opened in `mode` and the caller closes it; in memory it is handed out as it is.
  // kKeyNotFound (field set to null) when there is none.
  int getField(const wchar_t* name, TqDbField*& field, int mode);
  // Attaches a field under name and hands back its id. The field must live in
  // memory and belong to nobody; the object takes it over, and in a database the
  // field joins the database open for write (the caller closes it). A field held
  // under the same name before leaves the object. kInvalidInput for a null name or
  // field, kAlreadyOwned for a field that belongs elsewhere (the field is untouched).
  virtual int setField(const wchar_t* name, TqDbField* field, TqDbObjectId& fieldId);

protected:
  // Counts a use of an object in a database that is not open (or not open for
  // write when `write` is set) on the testing face; the use goes ahead.
  void noteAccess(bool write) const;
  // The object forgets something it holds that is being deleted.
  virtual void forgetHeld(TqDbObject* held);
  // The object lets go of everything it holds at once, without telling them;
  // the caller gives each of them its holder again.
  void releaseHeld() noexcept { held_.clear(); }
  // Takes over an object in memory that belongs to nobody: it becomes this
  // object's, and joins this object's database when there is one (closed).
  // After roomToTakeOver for it, it cannot fail.
  void takeOver(TqDbObject* held);
  // Makes room for taking over the objects, so that takeOver of each cannot
  // fail (out of memory); nothing else changes.
  void roomToTakeOver(const std::vector<TqDbObject*>& objects);
  // An object this one holds leaves it (or comes back): in a database a dropped
  // object counts as erased; in memory it stays with this object until it goes.
  static void setDropped(TqDbObject* held, bool dropped) { held->dropped_ = dropped; }
  // The object that holds this one; null for none.
  TqDbObject* holder() const { return holder_; }
  // The field held under name without opening it; null when there is none.
  TqDbField* namedField(const wchar_t* name) const;
  // True when this object belongs to nobody and lives in memory.
  bool isFree() const { return !holder_ && !database_; }
  // True when candidate is this object or one of the objects that hold it.
  bool isSelfOrHolder(const TqDbObject* candidate) const;
  // Opens an object in a database once more (for write when `write` is set).
  void open(bool write);
  // The holder forgets this object (done once, from the most derived destructor
  // that the holder looks at, so that the holder sees a whole object).
  void leaveHolder();

private:
  friend class TqDbDatabase;
  friend int tqdbOpenObject(TqDbObject*& object, TqDbObjectId id, const TqRxClass* desc, int mode, bool openErased);
  friend struct TqDbObjectAccess;

  void joinDatabase(TqDbDatabase* database);
  // This object and everything it holds, at every level.
  std::size_t treeSize() const;

  // What every pass over a holder's parts reads comes first, in one cache line.
  TqDbDatabase* database_ = nullptr;
  std::uint32_t handle_ = 0;
  bool erased_ = false;   // erased by erase(), or orphaned in its database
  bool dropped_ = false;  // its holder no longer holds it as a current part
  TqDbObject* holder_ = nullptr;
  std::vector<TqDbObject*> held_;  // everything held, current and dropped
  std::vector<std::pair<std::wstring, TqDbField*>> namedFields_;
  std::vector<bool> opens_;  // the opens not yet closed, oldest first; true: for write
};

// Opens the object with the id: for read (mode 0) or for write (mode 1). The out
// pointer is set to null first and to the object on success. kNullObjectId,
// kInvalidObjectId, kWasErased (an erased object when openErased is false),
// kNotThatKind (not of class desc; a null desc accepts every class) or
// kInvalidOpenMode otherwise.
TQHOST_API int tqdbOpenObject(TqDbObject*& object, TqDbObjectId id, const TqRxClass* desc, int mode,
                              bool openErased = false);

// The same for an out pointer of a derived class: an object that is not of that
// class is not opened (kNotThatKind).
template <class T>
requires(std::is_base_of_v<TqDbObject, T> &&
         !std::is_same_v<T, TqDbObject>) int tqdbOpenObject(T*& object, TqDbObjectId id, const TqRxClass* desc,
                                                            int mode, bool openErased = false) {
  object = nullptr;
  TqDbObject* opened = nullptr;
  int status = tqdbOpenObject(opened, id, desc ? desc : T::desc(), mode, openErased);
  if (status != TqDb::kOk) return status;
  object = dynamic_cast<T*>(opened);
  if (object) return TqDb::kOk;
  if (opened) opened->close();
  return TqDb::kNotThatKind;
}
