// Transactions of a document.
#include <tqhost/database/Transactions.h>

#include "database/DatabaseState.h"

// Keeps a stack of nested transactions, each a list of the ids opened through it, and closes those
// objects when the transaction ends; destruction ends whatever is still active, innermost first.
TqDbTransactionManager::~TqDbTransactionManager() {
  while (!active_.empty()) endTransaction();
}

int TqDbTransactionManager::startTransaction() {
  active_.emplace_back();
  return numActiveTransactions();
}

int TqDbTransactionManager::endTransaction() {
  if (active_.empty()) return TqDb::kNoActiveTransaction;
  std::vector<TqDbObjectId> opened = std::move(active_.back());
  active_.pop_back();
  // Ids are resolved again because an object may be gone by now.
  for (TqDbObjectId id : opened)
    if (TqDbObject* object = TqDbObjectAccess::resolve(id)) object->close();
  return TqDb::kOk;
}

int TqDbTransactionManager::getObject(TqDbObject*& object, TqDbObjectId id, int mode, bool openErased) {
  object = nullptr;
  if (active_.empty()) return TqDb::kNoActiveTransaction;
  if (id.isValid() && id.database() != database_) return TqDb::kWrongDatabase;
  int status = tqdbOpenObject(object, id, nullptr, mode, openErased);
  // An id opened twice is listed twice, so each successful open is matched by one close attempt.
  if (status == TqDb::kOk) active_.back().push_back(id);
  return status;
}
