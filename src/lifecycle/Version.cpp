// The version of the library as it was built.
#include <tqfdui/lifecycle/Version.h>

// The build gives the whole version (with +git... for a snapshot); built on its
// own, the source answers with the release numbers.
#ifndef TQFDUI_VERSION_FULL
#define TQFDUI_VERSION_FULL TQFDUI_VERSION_STRING
#endif

int TqFdUiGetVersion() { return TQFDUI_VERSION; }

const char* TqFdUiGetVersionString() { return TQFDUI_VERSION_FULL; }
