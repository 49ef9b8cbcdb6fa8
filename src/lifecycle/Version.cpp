// The version of the library as it was built.
#include <tqfdui/lifecycle/Version.h>

int TqFdUiGetVersion() { return TQFDUI_VERSION; }

const char* TqFdUiGetVersionString() { return TQFDUI_VERSION_STRING; }
