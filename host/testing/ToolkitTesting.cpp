// The testing face of the toolkit.
#include <tqhost/testing/ToolkitTesting.h>

#include <vector>

#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSString.h>
#include "HostPrivate.h"

namespace TqToolkitTesting {
namespace {

// Gives tests a view of the toolkit's live objects, autorelease pools and general pasteboard.
// Counts are read straight from the toolkit's state, while pasteboard changes go through the same
// calls that programs use.
TqToolkit::State& toolkitState() { return tqhostPrivate().toolkitState(); }

}  // namespace

ToolkitCounters toolkitCounters() {
  const TqToolkit::State& s = toolkitState();
  ToolkitCounters c;
  c.liveObjects = static_cast<int>(s.live.size());
  c.allocated = s.allocated;
  c.deallocated = s.deallocated;
  c.overReleases = s.overReleases;
  c.unbalancedDeallocations = s.unbalancedDeallocations;
  for (const TqToolkit::Pool& pool : s.pools) c.pendingReleases += pool.objects.size();
  // The base pool is not counted: three pools in place give a depth of 2.
  c.poolDepth = static_cast<int>(s.pools.size()) - 1;
  c.cycleRunning = s.cycleDepth > 0;
  return c;
}

int liveObjects() { return static_cast<int>(toolkitState().live.size()); }

void forEachLiveObject(const std::function<void(NSObject*)>& visit) {
  // Works from a list taken beforehand, because a visit may change the live set. Objects made
  // meanwhile are not shown, and one that has died is skipped by the check below.
  const std::vector<const NSObject*> objects = toolkitState().live.all();
  for (const NSObject* object : objects) {
    if (toolkitState().live.contains(object)) visit(const_cast<NSObject*>(object));
  }
}

bool drainAutoreleasePools() {
  TqToolkit::State& s = toolkitState();
  if (s.cycleDepth > 0) return false;
  tqhostPrivate().drainPool(s.pools.front().id, false);
  return true;
}

void clearPasteboard() { NSPasteboard::generalPasteboard()->clearContents(); }

void putTextFromAnotherApplication(const wchar_t* text) {
  // The cycle's own pool releases the temporary array and string when it ends, so they do not
  // linger in the base pool.
  TqEventCycle::run([text] {
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), nullptr);
    pasteboard->setString_forType(wcharToNSString(text), NSStringPboardType);
  });
}

void reset() {
  // Cleared first, so that whatever the pasteboard autoreleases is caught by the drain.
  clearPasteboard();
  drainAutoreleasePools();
}

}  // namespace TqToolkitTesting
