// The host library's private interface: the table of its internals.
#include "HostPrivate.h"

#include "database/FieldReferences.h"

namespace {

// Besides size and version, the entries are addresses of host functions, so a caller reaches live
// state rather than a copy. The braces zero the whole table first: a member that gets no line here
// stays null.
TqHostPrivateInterface makeTable() {
  TqHostPrivateInterface t{};
  t.size = sizeof(TqHostPrivateInterface);
  t.version = TQHOST_VERSION_STRING;
  t.hostState = &TqHost::state;
  t.setDefaultSysVars = &TqHost::setDefaultSysVars;
  t.databaseState = &TqHost::databaseState;
  t.resetDatabases = &TqHost::resetDatabases;
  t.appendReference = &TqHost::appendReference;
  t.openCount = &TqDbObjectAccess::openCount;
  t.evaluatedText = &TqDbObjectAccess::evaluatedText;
  t.fieldCode = &TqDbObjectAccess::code;
  t.subFields = &TqDbObjectAccess::subFields;
  t.isLiveField = &TqDbObjectAccess::isLiveField;
  t.toolkitState = &TqToolkit::state;
  t.drainPool = &TqToolkit::drainPool;
  return t;
}

}  // namespace

// Builds the table on the first call, once even if threads race to it, and returns the same
// address from then on.
const TqHostPrivateInterface* tqhostPrivateInterface() {
  static const TqHostPrivateInterface table = makeTable();
  return &table;
}
