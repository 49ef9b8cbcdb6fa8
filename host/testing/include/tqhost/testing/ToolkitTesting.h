// The testing face of the toolkit: live objects and pools, the pasteboard as
// another application uses it, and a user who drives a token field.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <functional>

#include <tqhost/testing/TestingExport.h>
#include <tqhost/toolkit/TokenFieldUser.h>

class NSObject;

namespace TqToolkitTesting {

// Counts of the toolkit's objects. Constants (NSString::constantString, the
// general pasteboard) are never counted.
struct ToolkitCounters {
  int liveObjects = 0;                     // objects alive now
  long long allocated = 0;                 // objects made since the process started
  long long deallocated = 0;               // objects deallocated since the process started
  int overReleases = 0;                    // releases (or autoreleases) of objects already deallocating
  int unbalancedDeallocations = 0;         // deallocations of objects that were not alive: a second deletion
  unsigned long long pendingReleases = 0;  // references the autorelease pools will release
  int poolDepth = 0;                       // pools in place above the base pool
  bool cycleRunning = false;               // an event cycle is running
};

TQHOST_TESTING_API ToolkitCounters toolkitCounters();
// The number of toolkit objects alive now.
TQHOST_TESTING_API int liveObjects();
// Calls `visit` for each object alive now (in no particular order). The
// visitor must not release the objects it is shown.
TQHOST_TESTING_API void forEachLiveObject(const std::function<void(NSObject*)>& visit);
// The number of objects alive now that are a T or of a class derived from T.
template <class T>
int liveObjectsOfClass() {
  int n = 0;
  forEachLiveObject([&n](NSObject* object) {
    if (dynamic_cast<T*>(object)) ++n;
  });
  return n;
}

// Drains the base pool, as the end of an event cycle would: what was
// autoreleased outside any cycle is released now. Does nothing and gives false
// while a cycle runs (its objects are still in use).
TQHOST_TESTING_API bool drainAutoreleasePools();

// Empties the general pasteboard (no types, no data).
TQHOST_TESTING_API void clearPasteboard();
// Another application copies plain text: the general pasteboard then offers
// only the plain string type, holding `text` (null: empty), with no owner.
TQHOST_TESTING_API void putTextFromAnotherApplication(const wchar_t* text);
// Empties the pasteboard and drains the base pool; at the end of a test, after
// this, liveObjects() is 0 when nothing leaked.
TQHOST_TESTING_API void reset();

// A user at the keyboard and mouse of one token field (toolkit/TokenFieldUser.h),
// the same gestures that a host program's event loop performs.
using TokenFieldUser = ::TqTokenFieldUser;

}  // namespace TqToolkitTesting
