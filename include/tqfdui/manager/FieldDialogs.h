// Opening the field dialog and the data type dialog of the host's dialog module.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstdint>

#include <tqfdui/lifecycle/TqFdUiExport.h>

class TqDbField;
class TqDbDatabase;
class CWnd;
class CTqFdUiFieldDialogContext;

// The dialog module's service, the file loaded when the service is missing, and its functions.
inline constexpr const wchar_t* kTqFieldDialogService = L"TorqField";
inline constexpr const wchar_t* kTqFieldDialogModule = L"TqField.bundle";
inline constexpr const wchar_t* kTqInvokeFieldDialogSymbol = L"InvokeFieldDialog";
inline constexpr const char* kTqInvokeDataTypeDialogSymbol = "TqFdUiInvokeDataTypeDialog";

// The dialog module's functions.
using TqInvokeFieldDialogFn = int (*)(TqDbField*& field, bool editing, TqDbDatabase* database, CWnd* parent,
                                      CTqFdUiFieldDialogContext* context);
using TqInvokeDataTypeDialogFn = std::int32_t (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::int32_t,
                                                  std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                                  std::intptr_t);

// Opens the field dialog: to insert a new field (`editing` zero, the dialog may
// leave a new field in `field`) or to edit `field` (`editing` non-zero, passed on
// as true). No dialog context. Returns the dialog's result, or 0 when the dialog
// module cannot be loaded or lacks the function.
TQFD_API int TqFdUiInvokeFieldDialog(TqDbField*& field, signed char editing, TqDbDatabase* database, CWnd* parent);
// The same with a dialog context and no parent window.
TQFD_C_API int TqFdUiInvokeFieldDialogInt(TqDbField*& field, bool editing, TqDbDatabase* database,
                                          CTqFdUiFieldDialogContext* context);
// Both of the above end here: loads the module when its service is missing,
// flushes the queued graphics and calls the module's field dialog.
int TqFdUiInvokeFieldDialogImp(TqDbField*& field, bool editing, TqDbDatabase* database, CWnd* parent,
                               CTqFdUiFieldDialogContext* context);
// Opens the data type dialog with the nine arguments passed on unchanged; returns
// its 32-bit result widened with its sign, or 2 when the dialog module cannot be
// loaded or lacks the function.
TQFD_C_API std::intptr_t TqFdUiInvokeDataTypeDialog(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                                                    std::int32_t a4, std::intptr_t a5, std::intptr_t a6,
                                                    std::intptr_t a7, std::intptr_t a8, std::intptr_t a9);
