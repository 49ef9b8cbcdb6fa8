// Settings of the host's field dialog that host programs choose.
#include <tqhost/runtime/FieldDialogSettings.h>

namespace {

CStdStr& proposedField() {
  static CStdStr* name = new CStdStr;  // kept until the process ends
  return *name;
}

}  // namespace

void tqHostSetProposedField(const wchar_t* catalogFieldName) { proposedField() = catalogFieldName; }

CStdStr tqHostProposedField() { return proposedField(); }
