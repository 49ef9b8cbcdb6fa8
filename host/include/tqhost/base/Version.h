// The version of the stand-in host library: the one a program is compiled
// against (the macros) and the one it runs with (the functions).
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>

#define TQHOST_VERSION_MAJOR 0
#define TQHOST_VERSION_MINOR 1
#define TQHOST_VERSION_PATCH 0
// MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in the preprocessor.
#define TQHOST_VERSION (TQHOST_VERSION_MAJOR * 10000 + TQHOST_VERSION_MINOR * 100 + TQHOST_VERSION_PATCH)
// The release numbers as text, "MAJOR.MINOR.PATCH".
#define TQHOST_VERSION_STRING "0.1.0"

// The version of the library loaded at run time, computed as TQHOST_VERSION is;
// equal to the macro when a program runs with the library it was built against.
extern "C" TQHOST_API int TqHostGetVersion();
// The same as "MAJOR.MINOR.PATCH" for a release; a build from a tree that is not
// a tagged release adds "+git<date of its commit>.<commit>". Never null.
extern "C" TQHOST_API const char* TqHostGetVersionString();
