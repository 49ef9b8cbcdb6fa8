// Transactions of a document: objects opened inside a transaction are closed when it ends.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <type_traits>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/database/DbObject.h>

class TqDbDatabase;

// The transaction manager of one document. Transactions nest; each records the
// objects opened through it (by id, so that an object deleted meanwhile is simply
// skipped) and closes each of them once when it ends.
class TQHOST_API TqDbTransactionManager {
public:
  explicit TqDbTransactionManager(TqDbDatabase* database) : database_(database) {}
  TqDbTransactionManager(const TqDbTransactionManager&) = delete;
  TqDbTransactionManager& operator=(const TqDbTransactionManager&) = delete;
  // Ends every transaction still active.
  ~TqDbTransactionManager();

  // Starts a transaction inside those active; returns how many are active now.
  int startTransaction();
  // Ends the innermost transaction, closing what was opened through it: kOk, or
  // kNoActiveTransaction when none is active.
  int endTransaction();
  int numActiveTransactions() const { return static_cast<int>(active_.size()); }

  // Opens the object with the id, as tqdbOpenObject does, for the innermost
  // transaction. kNoActiveTransaction outside a transaction, kWrongDatabase for an
  // object of another database; object is null whenever the status is not kOk.
  int getObject(TqDbObject*& object, TqDbObjectId id, int mode, bool openErased = false);
  // The same for an out pointer of a derived class (kNotThatKind for another class).
  template <class T>
  requires(std::is_base_of_v<TqDbObject, T> && !std::is_same_v<T, TqDbObject>) int getObject(T*& object,
                                                                                             TqDbObjectId id, int mode,
                                                                                             bool openErased = false) {
    object = nullptr;
    TqDbObject* opened = nullptr;
    int status = getObject(opened, id, mode, openErased);
    if (status != TqDb::kOk) return status;
    object = dynamic_cast<T*>(opened);
    return object ? TqDb::kOk : TqDb::kNotThatKind;  // the transaction closes the other one
  }

private:
  TqDbDatabase* database_;
  std::vector<std::vector<TqDbObjectId>> active_;
};
