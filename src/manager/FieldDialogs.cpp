// Opening the field dialog and the data type dialog of the host's dialog module.
#include <tqfdui/manager/FieldDialogs.h>

#include <tqhost/runtime/Graphics.h>
#include <tqhost/runtime/Services.h>
#include <tqhost/runtime/SysRegistry.h>

namespace {

// The dialog module is there: its service is registered, or loading it succeeds.
bool dialogModulePresent() {
  if (tqrxServiceIsRegistered(kTqFieldDialogService)) return true;
  return tqrxLoadModule(kTqFieldDialogModule, false, true);
}

}  // namespace

// Both field dialog entry points below end here. The result is 0 when the module or its symbol
// cannot be had, and field is then untouched; otherwise it is the dialog's own result. The field
// goes by reference, so the dialog can hand a new one back to the caller.
int TqFdUiInvokeFieldDialogImp(TqDbField*& field, bool editing, TqDbDatabase* database, CWnd* parent,
                               CTqFdUiFieldDialogContext* context) {
  if (!dialogModulePresent()) return 0;
  flushQueuedGraphics();
  auto dialog = reinterpret_cast<TqInvokeFieldDialogFn>(
      tqrxGetServiceSymbolAddr(kTqFieldDialogService, kTqInvokeFieldDialogSymbol));
  if (!dialog) return 0;
  return dialog(field, editing, database, parent, context);
}

// Any nonzero editing value counts as true, and the dialog gets no context.
int TqFdUiInvokeFieldDialog(TqDbField*& field, signed char editing, TqDbDatabase* database, CWnd* parent) {
  return TqFdUiInvokeFieldDialogImp(field, editing != 0, database, parent, nullptr);
}

int TqFdUiInvokeFieldDialogInt(TqDbField*& field, bool editing, TqDbDatabase* database,
                               CTqFdUiFieldDialogContext* context) {
  return TqFdUiInvokeFieldDialogImp(field, editing, database, nullptr, context);
}

// Failure to reach the dialog gives 2 here, not the 0 of the field dialog. The nine arguments pass
// through unchanged.
std::intptr_t TqFdUiInvokeDataTypeDialog(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::int32_t a4,
                                         std::intptr_t a5, std::intptr_t a6, std::intptr_t a7, std::intptr_t a8,
                                         std::intptr_t a9) {
  if (!dialogModulePresent()) return 2;
  TqRxDynamicLinker* linker = TqRxDynamicLinker::cast(tqrxSysRegistry()->at(kTqRxDynamicLinkerKey));
  if (!linker) return 2;
  // The cast is unchecked: TqInvokeDataTypeDialogFn has to match the signature of the exported
  // function exactly.
  auto dialog = reinterpret_cast<TqInvokeDataTypeDialogFn>(
      linker->getSymbolAddress(kTqFieldDialogService, kTqInvokeDataTypeDialogSymbol));
  if (!dialog) return 2;
  return static_cast<std::intptr_t>(dialog(a1, a2, a3, a4, a5, a6, a7, a8, a9));
}
