// Resource modules: loading and releasing string resource files, and reading their strings.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>
#include <tqhost/base/HostTypes.h>

// One string of a resource module's string table.
struct TqResourceString {
  unsigned id;
  const wchar_t* text;
};

// A resource module is a loadable module file that exports, with C linkage,
//   const TqResourceString* tqResourceStringTable(unsigned* count);
// giving its table of strings and their number. It needs nothing of the host.
using TqResourceStringTableFn = const TqResourceString* (*)(unsigned* count);
inline constexpr const char* kTqResourceTableSymbol = "tqResourceStringTable";

class TQHOST_API TqUtResource {
public:
  // Loads a resource module and returns its handle, or null with the reason in
  // GetLastError(). A name without '/' is looked for in the folder of the module
  // that calls loadDll, then in the host's resource folders; a name with '/' is a
  // path. Loading a file that is already loaded hands out the same handle again,
  // counted. `options` and `reserved` are for future use: pass 0.
  static HINSTANCE loadDll(const wchar_t* fileName, int options, int reserved);
  // Gives back one load of the module; the module goes when its last load is
  // given back. False for a null handle or one that is not loaded.
  static bool freeDll(HINSTANCE module, int reserved);
};

// The text of string `id` of a module; empty when the module is not a loaded
// resource module (null included) or holds no such string.
TQHOST_API CStdStr loadStringFromWin32ResourceDLL(HINSTANCE module, unsigned id);

// The host's current resource module: its own strings unless another module was set.
TQHOST_API HINSTANCE AfxGetResourceHandle();
// Makes `module` the current resource module; null restores the host's own.
TQHOST_API void AfxSetResourceHandle(HINSTANCE module);
