// Settings of the host's field dialog that host programs choose.
#include <tqhost/runtime/FieldDialogSettings.h>

namespace {

CStdStr& proposedField() {
  static CStdStr* name = new CStdStr;  // kept until the process ends
  return *name;
}

bool gInteractive = false;

}  // namespace

void tqHostSetProposedField(const wchar_t* catalogFieldName) { proposedField() = catalogFieldName; }

CStdStr tqHostProposedField() { return proposedField(); }

void tqHostSetInteractive(bool interactive) { gInteractive = interactive; }

bool tqHostIsInteractive() { return gInteractive; }
