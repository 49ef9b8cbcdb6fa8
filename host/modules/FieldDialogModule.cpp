// TqField.bundle: the host's field dialog module, standing in for the real dialogs.
//
// Loaded, it registers the service "TorqField" and offers the field dialog
// ("InvokeFieldDialog") and the data type dialog ("TqFdUiInvokeDataTypeDialog").
// It has three faces:
// - scripted: tests script what the dialogs do through the host's testing face,
//   which keeps the script and the calls in the host (reached here through the
//   host's private interface, so that the module needs nothing of the testing face);
// - interactive: in a host program that draws on a terminal (tqHostIsInteractive)
//   the insert dialog is a catalog browser and the edit dialog shows the field's
//   code and format choices (TerminalDialogs.h), both answered by the user;
// - otherwise the dialogs behave as a user who accepts what they show: the insert
//   dialog makes a new field from the code of the catalog field that the host
//   program proposes (tqHostSetProposedField), found through the field support
//   library's catalog, and is cancelled when there is none; the edit dialog
//   leaves the field as it is and returns 1.
// The data type dialog changes nothing and returns 1 unless a script says otherwise.
#include <cstdint>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/database/DbField.h>
#include <tqhost/runtime/FieldDialogSettings.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/runtime/SysRegistry.h>
#include "CatalogFields.h"
#include "HostPrivate.h"
#include "TerminalDialogs.h"

class CWnd;
class CTqFdUiFieldDialogContext;

#define TQ_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const wchar_t* kService = L"TorqField";
// The result of a dialog that failed (out of memory): the editor says the field could not be made.
constexpr int kDialogError = -1;

// A new field in memory with the code of the proposed catalog field, or null.
TqDbField* fieldFromProposedCatalogField() {
  CStdStr name = tqHostProposedField();
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  if (name.IsEmpty() || !catalog) return nullptr;
  CTqFdUiField* entry = nullptr;
  if (!catalog->GetField(name, &entry, nullptr, 1) || !entry) return nullptr;
  return TqFieldDialogs::newFieldOfCatalogField(entry);
}

// The script that tests set, or null.
const TqHostTesting::FieldDialogScript* script() { return tqhostPrivate().hostState().fieldDialogScript.get(); }

int runFieldDialog(TqDbField*& field, bool editing) {
  const TqHostTesting::FieldDialogScript* script = ::script();
  if (script) {
    if (editing) {
      if (script->edit && field) script->edit(field);
    } else if (script->newField) {
      field = script->newField();
    }
    return script->result;
  }
  if (tqHostIsInteractive()) return editing ? TqFieldDialogs::editField(field) : TqFieldDialogs::browseCatalog(field);
  if (editing) return 1;
  TqDbField* made = fieldFromProposedCatalogField();
  if (!made) return 0;
  field = made;
  return 1;
}

}  // namespace

TQ_MODULE_EXPORT int tqrxEntryPoint(int message, void*) {
  if (message == TqRx::kInitAppMsg) {
    if (!tqrxServiceIsRegistered(kService)) tqrxRegisterService(kService);
  } else if (message == TqRx::kUnloadAppMsg) {
    if (auto* services = TqRxDictionary::cast(tqrxSysRegistry()->at(kTqRxServiceDictionaryKey)))
      delete services->remove(kService);
  }
  return 0;
}

TQ_MODULE_EXPORT int InvokeFieldDialog(TqDbField*& field, bool editing, TqDbDatabase* database, CWnd* parent,
                                       CTqFdUiFieldDialogContext* context) {
  try {
    tqhostPrivate().hostState().fieldDialogCalls.push_back({field, editing, database, parent, context});
    return runFieldDialog(field, editing);
  } catch (...) {
    return kDialogError;  // out of memory; a field already left in the slot is the caller's to delete
  }
}

TQ_MODULE_EXPORT std::int32_t TqFdUiInvokeDataTypeDialog(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                                                         std::int32_t a4, std::intptr_t a5, std::intptr_t a6,
                                                         std::intptr_t a7, std::intptr_t a8, std::intptr_t a9) {
  try {
    tqhostPrivate().hostState().dataTypeDialogCalls.push_back({{a1, a2, a3, a4, a5, a6, a7, a8, a9}});
  } catch (...) {
    return 2;
  }
  const TqHostTesting::FieldDialogScript* scripted = script();
  return scripted ? scripted->dataTypeResult : 1;
}
