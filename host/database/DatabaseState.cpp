// The drawing database's process-wide state.
#include "database/DatabaseState.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <tqhost/database/DbField.h>

namespace {

// The fixed local time that TQHOST_CLOCK names ("2026-03-14", "2026-03-14 09:30"
// or "2026-03-14T09:30:15"); nothing when it is unset or not such a time.
std::optional<std::tm> fixedClockFromEnvironment() {
  const char* text = std::getenv("TQHOST_CLOCK");
  if (!text || !*text) return std::nullopt;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = 0, end = 0;
  // The count tells the forms apart: 3 for a date alone, 6 with hours and minutes, 7 with seconds.
  // The last %c catches trailing text, which makes the count 8 and is refused, as is a date
  // followed by a lone separator (4).
  int n =
      std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d:%2d%c", &year, &month, &day, &separator, &hour, &minute, &second, &end);
  const bool dateOnly = n == 3;
  const bool withTime = (n == 6 || n == 7) && (separator == ' ' || separator == 'T');
  if (!dateOnly && !withTime) return std::nullopt;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
      hour < 0 || minute < 0 || second < 0)
    return std::nullopt;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  std::tm normalised = t;
  // timegm carries a day past the month's end into the next month, so 2026-02-30 comes back as 2
  // March and fails the comparison below. It also fills in the weekday and the day of the year.
  if (timegm(&normalised) == static_cast<std::time_t>(-1)) return std::nullopt;
  if (normalised.tm_mday != day || normalised.tm_mon != month - 1) return std::nullopt;  // no such day
  // timegm has set the flag to 0; -1 says again that daylight saving is unknown.
  normalised.tm_isdst = -1;
  return normalised;
}

}  // namespace

namespace TqHost {

DatabaseState& databaseState() {
  static DatabaseState* s = new DatabaseState;  // intentionally never destroyed
  return *s;
}

TqApDocManager& documentManager() {
  DatabaseState& s = databaseState();
  // The manager is stored before its first drawing is made, so a call that comes back here
  // meanwhile finds it instead of making a second one.
  if (!s.documents) {
    s.documents = std::make_unique<TqApDocManager>();
    s.documents->newDocument(L"Drawing1.dwg");
  }
  return *s.documents;
}

std::tm currentLocalTime() {
  DatabaseState& s = databaseState();
  // The clock set in the state wins, then TQHOST_CLOCK, then the system. The environment is read
  // once, at the first call that gets past this line, so later changes to it have no effect.
  if (s.clock) return *s.clock;
  static const std::optional<std::tm> fixed = fixedClockFromEnvironment();
  if (fixed) return *fixed;
  std::time_t now = std::time(nullptr);
  std::tm out{};
  localtime_r(&now, &out);
  return out;
}

void resetDatabases() {
  DatabaseState& s = databaseState();
  // Dropping the manager first is what makes documentManager build a new one. nextSerial is not
  // set back, so ids of the closed databases do not resolve to new ones.
  s.documents.reset();
  documentManager();
  s.clock.reset();
  for (std::wstring& spare : s.spareBuffers) spare = std::wstring();
  s.badFieldDeletes = 0;
  s.opensMade = 0;
  s.strayCloses = 0;
  s.closedAccesses = 0;
}

}  // namespace TqHost

// Null comes back for a null id, for a database that is gone and for a handle whose slot is empty,
// so callers must test the result.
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
  // The field's own markers are left out, while appendCode still writes those of each sub-field.
  field->appendCode(out, false);
  return out;
}

std::vector<TqDbField*> TqDbObjectAccess::subFields(const TqDbField* field) {
  std::vector<TqDbField*> out;
  for (const auto& s : field->segments_)
    if (s.child) out.push_back(s.child);
  return out;
}
