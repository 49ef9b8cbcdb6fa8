// The drawing database's process-wide state.
#include "database/DatabaseState.h"

#include <tqhost/database/DbField.h>

namespace TqHost {

DatabaseState& databaseState() {
  static DatabaseState* s = new DatabaseState;  // intentionally never destroyed
  return *s;
}

TqApDocManager& documentManager() {
  DatabaseState& s = databaseState();
  if (!s.documents) {
    s.documents = std::make_unique<TqApDocManager>();
    s.documents->newDocument(L"Drawing1.dwg");
  }
  return *s.documents;
}

std::tm currentLocalTime() {
  DatabaseState& s = databaseState();
  if (s.clock) return *s.clock;
  std::time_t now = std::time(nullptr);
  std::tm out{};
  localtime_r(&now, &out);
  return out;
}

void resetDatabases() {
  DatabaseState& s = databaseState();
  s.documents.reset();
  documentManager();
  s.clock.reset();
  s.badFieldDeletes = 0;
  s.opensMade = 0;
  s.strayCloses = 0;
  s.closedAccesses = 0;
}

}  // namespace TqHost

TqDbObject* TqDbObjectAccess::resolve(TqDbObjectId id) {
  if (id.database_ == 0) return nullptr;
  const auto& databases = TqHost::databaseState().databases;
  auto it = databases.find(id.database_);
  return it == databases.end() ? nullptr : it->second->objectAt(id.handle_);
}

int TqDbObjectAccess::openCount(const TqDbObject* object) {
  return object ? static_cast<int>(object->opens_.size()) : 0;
}

const std::wstring& TqDbObjectAccess::evaluatedText(const TqDbField* field) { return field->evaluated_; }

std::wstring TqDbObjectAccess::code(const TqDbField* field) {
  std::wstring out;
  field->appendCode(out, false);
  return out;
}

std::vector<TqDbField*> TqDbObjectAccess::subFields(const TqDbField* field) {
  std::vector<TqDbField*> out;
  for (const auto& s : field->segments_)
    if (s.child) out.push_back(s.child);
  return out;
}
