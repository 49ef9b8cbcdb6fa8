// Scripting and observing the stand-in field dialog module from tests.
#include <tqhost/testing/FieldDialogTesting.h>

#include <memory>

#include "HostPrivate.h"

namespace TqHostTesting {
namespace {

// Lets tests set the script of the field dialog and read back the recorded dialog calls, all held
// in the host state reached through the private host interface. Results are pointers or references
// into that state, not copies.
TqHost::State& host() { return tqhostPrivate().hostState(); }

}  // namespace

void scriptFieldDialog(FieldDialogScript script) {
  // Replaces any earlier script, so pointers got from fieldDialogScript before this call dangle.
  host().fieldDialogScript = std::make_unique<FieldDialogScript>(std::move(script));
}

void clearFieldDialogScript() { host().fieldDialogScript.reset(); }

const FieldDialogScript* fieldDialogScript() { return host().fieldDialogScript.get(); }

const std::vector<FieldDialogCall>& fieldDialogCalls() { return host().fieldDialogCalls; }

const std::vector<DataTypeDialogCall>& dataTypeDialogCalls() { return host().dataTypeDialogCalls; }

// Empties both call records but leaves the script in place.
void clearDialogCalls() {
  host().fieldDialogCalls.clear();
  host().dataTypeDialogCalls.clear();
}

}  // namespace TqHostTesting
