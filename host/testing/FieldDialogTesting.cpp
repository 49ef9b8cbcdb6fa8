// Scripting and observing the stand-in field dialog module from tests.
#include <tqhost/testing/FieldDialogTesting.h>

#include <memory>

namespace TqHostTesting {
namespace {

struct DialogState {
  std::unique_ptr<FieldDialogScript> script;
  std::vector<FieldDialogCall> fieldCalls;
  std::vector<DataTypeDialogCall> dataTypeCalls;
};

DialogState& dialogState() {
  static DialogState* state = new DialogState;  // kept until the process ends
  return *state;
}

}  // namespace

void scriptFieldDialog(FieldDialogScript script) {
  dialogState().script = std::make_unique<FieldDialogScript>(std::move(script));
}

void clearFieldDialogScript() { dialogState().script.reset(); }

const FieldDialogScript* fieldDialogScript() { return dialogState().script.get(); }

const std::vector<FieldDialogCall>& fieldDialogCalls() { return dialogState().fieldCalls; }

const std::vector<DataTypeDialogCall>& dataTypeDialogCalls() { return dialogState().dataTypeCalls; }

void recordFieldDialogCall(const FieldDialogCall& call) { dialogState().fieldCalls.push_back(call); }

void recordDataTypeDialogCall(const DataTypeDialogCall& call) { dialogState().dataTypeCalls.push_back(call); }

void clearDialogCalls() {
  dialogState().fieldCalls.clear();
  dialogState().dataTypeCalls.clear();
}

}  // namespace TqHostTesting
