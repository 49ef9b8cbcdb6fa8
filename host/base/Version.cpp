// The version of the host library as it was built.
#include <tqhost/base/Version.h>

int TqHostGetVersion() { return TQHOST_VERSION; }

const char* TqHostGetVersionString() { return TQHOST_VERSION_STRING; }
