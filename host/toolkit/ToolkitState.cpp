// The toolkit's process-wide state and the autorelease pool stack.
#include "toolkit/ToolkitState.h"

#include <utility>

#include <tqhost/toolkit/NSObject.h>

namespace TqToolkit {

State::State() { pools.push_back(Pool{0, {}}); }

State& state() {
  static State* s = new State;  // intentionally never destroyed
  return *s;
}

void addToInnermostPool(NSObject* object) { state().pools.back().objects.push_back(object); }

void drainPool(std::uint64_t id, bool pop) {
  State& s = state();
  for (;;) {
    // Find the pool; it may have been popped by a pool destroyed out of order.
    std::size_t index = s.pools.size();
    for (std::size_t i = 0; i < s.pools.size(); ++i) {
      if (s.pools[i].id == id) index = i;
    }
    if (index == s.pools.size()) return;
    Pool& top = s.pools.back();
    if (!top.objects.empty()) {
      // Releasing may autorelease more objects into this same pool, so take the
      // batch out first and look again afterwards.
      std::vector<NSObject*> batch;
      batch.swap(top.objects);
      for (NSObject* object : batch) object->release();
      continue;
    }
    if (s.pools.size() - 1 == index) {
      if (pop && index != 0) s.pools.pop_back();
      return;
    }
    s.pools.pop_back();  // an inner pool left in place: it drains with this one
  }
}

}  // namespace TqToolkit
