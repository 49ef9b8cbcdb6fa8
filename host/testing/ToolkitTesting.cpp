// The testing face of the toolkit.
#include <tqhost/testing/ToolkitTesting.h>

#include <vector>

#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSPasteboard.h>
#include <tqhost/toolkit/NSString.h>
#include "toolkit/ToolkitState.h"

namespace TqToolkitTesting {

ToolkitCounters toolkitCounters() {
  const TqToolkit::State& s = TqToolkit::state();
  ToolkitCounters c;
  c.liveObjects = static_cast<int>(s.live.size());
  c.allocated = s.allocated;
  c.deallocated = s.deallocated;
  c.overReleases = s.overReleases;
  c.unbalancedDeallocations = s.unbalancedDeallocations;
  for (const TqToolkit::Pool& pool : s.pools) c.pendingReleases += pool.objects.size();
  c.poolDepth = static_cast<int>(s.pools.size()) - 1;
  c.cycleRunning = s.cycleDepth > 0;
  return c;
}

int liveObjects() { return static_cast<int>(TqToolkit::state().live.size()); }

void forEachLiveObject(const std::function<void(NSObject*)>& visit) {
  const auto& live = TqToolkit::state().live;
  std::vector<const NSObject*> objects(live.begin(), live.end());
  for (const NSObject* object : objects) {
    if (TqToolkit::state().live.count(object)) visit(const_cast<NSObject*>(object));
  }
}

bool drainAutoreleasePools() {
  TqToolkit::State& s = TqToolkit::state();
  if (s.cycleDepth > 0) return false;
  TqToolkit::drainPool(s.pools.front().id, false);
  return true;
}

void clearPasteboard() { NSPasteboard::generalPasteboard()->clearContents(); }

void putTextFromAnotherApplication(const wchar_t* text) {
  TqEventCycle::run([text] {
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->declareTypes_owner(NSArray::arrayWithObject(NSStringPboardType), nullptr);
    pasteboard->setString_forType(wcharToNSString(text), NSStringPboardType);
  });
}

void reset() {
  clearPasteboard();
  drainAutoreleasePools();
}

}  // namespace TqToolkitTesting
