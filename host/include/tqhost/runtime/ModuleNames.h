// Names and handles of the code modules loaded in the process.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>
#include <tqhost/base/HostTypes.h>

// Writes the path of the module file that contains `address` into `buffer`
// (`size` characters, terminating null included). False when no module holds
// the address or its path does not fit.
TQHOST_API bool GetCurrentModuleNameW(wchar_t* buffer, int size, const void* address);
// The handle of a loaded code module by its path, or null when it is not loaded.
TQHOST_API HMODULE GetModuleHandle(const wchar_t* name);
// Writes the file path of a loaded module (a code module or a resource module)
// into `buffer`; returns the number of characters written, or 0 for a module that
// is not loaded or whose path does not fit.
TQHOST_API int GetModuleFileNameW(HMODULE module, wchar_t* buffer, int size);
