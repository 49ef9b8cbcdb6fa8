// The field dialog hooks that other modules hand to the field manager, and the
// names under which the host keeps the modules that provide them.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

// Defined by the modules that provide hooks; the manager only stores, compares
// and hands back pointers to them.
class CTqFdUiFieldDialogHook;

// One registered hook; the manager owns the entry, never the hook.
struct TqFdUiHookEntry {
  CTqFdUiFieldDialogHook* hook = nullptr;
};

// The host's category of the modules that provide hooks.
inline constexpr const wchar_t* kTqFieldDialogHooksCategory = L"FIELDDIALOGHOOKS";
// The host system variable that turns demand loading off when it is 0.
inline constexpr const wchar_t* kTqDemandLoadVariable = L"DEMANDLOAD";
