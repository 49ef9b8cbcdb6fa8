// Settings of the host's field dialog that host programs choose.
#include <tqhost/runtime/FieldDialogSettings.h>

#include <csignal>

namespace {

CStdStr& proposedField() {
  static CStdStr* name = new CStdStr;  // kept until the process ends
  return *name;
}

bool gInteractive = false;
volatile std::sig_atomic_t gStopRequested = 0;

}  // namespace

void tqHostSetProposedField(const wchar_t* catalogFieldName) { proposedField() = catalogFieldName; }

CStdStr tqHostProposedField() { return proposedField(); }

void tqHostSetInteractive(bool interactive) { gInteractive = interactive; }

bool tqHostIsInteractive() { return gInteractive; }

void tqHostRequestStop() { gStopRequested = 1; }

void tqHostClearStop() { gStopRequested = 0; }

bool tqHostStopRequested() { return gStopRequested != 0; }
