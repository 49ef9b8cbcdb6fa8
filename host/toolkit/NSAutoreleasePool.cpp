// NSAutoreleasePool: pushing and draining pools of the stack.
#include <tqhost/toolkit/NSAutoreleasePool.h>

#include <tqhost/toolkit/NSObject.h>
#include "toolkit/ToolkitState.h"

// Each pool finds its entry on the shared stack by an id, and new pools go on top. addObject
// passes through the object's autorelease, so the object lands in the innermost pool, which need
// not be this one.
NSAutoreleasePool::NSAutoreleasePool() {
  TqToolkit::State& s = TqToolkit::state();
  id_ = s.nextPoolId++;
  s.pools.push_back(TqToolkit::Pool{id_, {}});
}

NSAutoreleasePool::~NSAutoreleasePool() { TqToolkit::drainPool(id_, true); }

void NSAutoreleasePool::drain() { TqToolkit::drainPool(id_, false); }

void NSAutoreleasePool::addObject(NSObject* object) {
  if (object) object->autorelease();
}

std::uint64_t NSAutoreleasePool::pendingReleases() {
  std::uint64_t n = 0;
  for (const TqToolkit::Pool& pool : TqToolkit::state().pools) n += pool.objects.size();
  return n;
}
