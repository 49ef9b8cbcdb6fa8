// Object ids of the drawing database.
#include <tqhost/database/ObjectId.h>

#include "database/DatabaseState.h"

// Each query resolves the id afresh through TqDbObjectAccess, so an id that no longer resolves is
// invalid and has no database.
const TqDbObjectId TqDbObjectId::kNull{};

bool TqDbObjectId::isValid() const noexcept { return TqDbObjectAccess::resolve(*this) != nullptr; }

TqDbDatabase* TqDbObjectId::database() const noexcept {
  TqDbObject* object = TqDbObjectAccess::resolve(*this);
  return object ? object->database() : nullptr;
}
