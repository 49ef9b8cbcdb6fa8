// The host library's private interface: what its own satellites (the testing
// face, libTqHostTesting, and the host's modules) reach inside it. Not installed.
//
// The host exports one function under a private name that hands out a table of
// its internals. A satellite is built from the same tree as the host and is
// packaged with the same version; the table carries its size and the host's
// version so that a satellite refuses a host it was not built with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tqhost/base/HostExport.h>
#include <tqhost/base/Version.h>
#include "database/DatabaseState.h"
#include "runtime/HostState.h"
#include "toolkit/ToolkitState.h"

class TqDbField;
class TqDbObject;

struct TqHostPrivateInterface {
  std::size_t size;     // sizeof(TqHostPrivateInterface) in the host's build
  const char* version;  // TQHOST_VERSION_STRING of the host

  // The runtime: its state (messages, system variables, modules, counters, the
  // field dialog's script) and the defaults of the system variables.
  TqHost::State& (*hostState)();
  void (*setDefaultSysVars)(TqHost::State& state);

  // The drawing database: its state, the reset to start-up, and what tests read
  // of objects without opening them.
  TqHost::DatabaseState& (*databaseState)();
  void (*resetDatabases)();
  void (*appendReference)(std::wstring& out, int type, unsigned number);
  int (*openCount)(const TqDbObject* object);
  const std::wstring& (*evaluatedText)(const TqDbField* field);
  std::wstring (*fieldCode)(const TqDbField* field);
  std::vector<TqDbField*> (*subFields)(const TqDbField* field);
  bool (*isLiveField)(const TqDbField* field);

  // The toolkit: its state and the draining of autorelease pools.
  TqToolkit::State& (*toolkitState)();
  void (*drainPool)(std::uint64_t id, bool pop);
};

// The table of the host library loaded in the process; never null.
extern "C" TQHOST_API const TqHostPrivateInterface* tqhostPrivateInterface();

// The host's table, once it is found to be the one this satellite was built
// with. A satellite run with another host would corrupt it: it stops instead.
inline const TqHostPrivateInterface& tqhostPrivate() {
  static const TqHostPrivateInterface* table = [] {
    const TqHostPrivateInterface* found = tqhostPrivateInterface();
    if (found->size != sizeof(TqHostPrivateInterface) || std::strcmp(found->version, TQHOST_VERSION_STRING) != 0) {
      std::fprintf(stderr, "libTqHost %s is not the host library %s this module was built with\n", found->version,
                   TQHOST_VERSION_STRING);
      std::abort();
    }
    return found;
  }();
  return *table;
}
