// The host's last-error value and the texts of system errors.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>
#include <tqhost/base/HostTypes.h>

// Codes of the host's own failures; other values are the system's error numbers.
inline constexpr DWORD TQ_ERROR_BAD_MODULE = 193;  // a file that the loader cannot use as a module

// The calling thread's last error, as set by the last host call that failed.
TQHOST_API DWORD GetLastError();
TQHOST_API void SetLastError(DWORD code);

namespace TqUt {
// The text of an error: for the last error of this thread, what the system said
// when it happened (the loader's message for a module that would not load);
// otherwise the system's text for that error number. It ends without a full stop.
TQHOST_API CStdStr GetSystemErrorMessage(DWORD code);
}  // namespace TqUt
