// The library's resource module TqFieldRes.dll and its string resources.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostTypes.h>

// The loaded resource module; null until InitLocalResDll succeeds, and again
// after the detach step has released it.
TQFD_API extern HINSTANCE ghLocalResource;
// A second resource module that another module may store here; read, never written.
TQFD_API extern HINSTANCE ghGlobalResource;

// The file name of the resource module.
inline constexpr const wchar_t* kTqFieldResourceFile = L"TqFieldRes.dll";

// Loads TqFieldRes.dll. On failure shows the fatal message (error icon, OK
// button) and returns false; the library stays loaded without its resources.
TQFD_API bool InitLocalResDll();
// The text of string resource `id`: from ghLocalResource when `local` is
// non-zero, else from ghGlobalResource; a null module means the host's current
// resource module. Empty when there is no such string.
TQFD_API CStdStr LoadResourceString(unsigned id, signed char local);
// The value of ghLocalResource.
TQFD_API HINSTANCE GetLocalResource();
