// The version of the host library as it was built.
#include <tqhost/base/Version.h>

// The build gives the whole version (with +git... for a snapshot); built on its
// own, the source answers with the release numbers.
#ifndef TQHOST_VERSION_FULL
#define TQHOST_VERSION_FULL TQHOST_VERSION_STRING
#endif

int TqHostGetVersion() { return TQHOST_VERSION; }

const char* TqHostGetVersionString() { return TQHOST_VERSION_FULL; }
