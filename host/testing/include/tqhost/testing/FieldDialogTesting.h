// Scripting and observing the stand-in field dialog module (TqField.bundle) from tests.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <tqhost/testing/TestingExport.h>

class TqDbField;
class TqDbDatabase;
class CWnd;
class CTqFdUiFieldDialogContext;

namespace TqHostTesting {

// What the next field dialogs do, until the script is cleared.
struct FieldDialogScript {
  int result = 1;                        // the result code the dialog returns
  std::function<TqDbField*()> newField;  // inserting: the new field left in the slot (or null)
  std::function<void(TqDbField*)> edit;  // editing: what the dialog does to the field it is given
  std::int32_t dataTypeResult = 1;       // the data type dialog's result code
};

// The arguments one field dialog received.
struct FieldDialogCall {
  TqDbField* field = nullptr;  // the field in the slot on entry
  bool editing = false;
  TqDbDatabase* database = nullptr;
  CWnd* parent = nullptr;
  CTqFdUiFieldDialogContext* context = nullptr;
};

// The arguments one data type dialog received.
struct DataTypeDialogCall {
  std::intptr_t args[9] = {};
};

TQHOST_TESTING_API void scriptFieldDialog(FieldDialogScript script);
// Back to the dialog module's own behaviour.
TQHOST_TESTING_API void clearFieldDialogScript();
// The script in force, or null.
TQHOST_TESTING_API const FieldDialogScript* fieldDialogScript();

// The calls the dialogs had since the last clear, oldest first.
TQHOST_TESTING_API const std::vector<FieldDialogCall>& fieldDialogCalls();
TQHOST_TESTING_API const std::vector<DataTypeDialogCall>& dataTypeDialogCalls();
TQHOST_TESTING_API void clearDialogCalls();

}  // namespace TqHostTesting
