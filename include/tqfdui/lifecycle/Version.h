// The version of the field support library: the one a program is compiled
// against (the macros) and the one it runs with (the functions).
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>

#define TQFDUI_VERSION_MAJOR 0
#define TQFDUI_VERSION_MINOR 1
#define TQFDUI_VERSION_PATCH 0
// MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in the preprocessor.
#define TQFDUI_VERSION (TQFDUI_VERSION_MAJOR * 10000 + TQFDUI_VERSION_MINOR * 100 + TQFDUI_VERSION_PATCH)
// The release numbers as text, "MAJOR.MINOR.PATCH".
#define TQFDUI_VERSION_STRING "0.1.0"

// The version of the library loaded at run time, computed as TQFDUI_VERSION is;
// equal to the macro when a program runs with the library it was built against.
TQFD_C_API int TqFdUiGetVersion();
// The same as "MAJOR.MINOR.PATCH" for a release; a build from a tree that is not
// a tagged release adds "+git<date of its commit>.<commit>". Never null.
TQFD_C_API const char* TqFdUiGetVersionString();
