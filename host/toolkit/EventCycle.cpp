// TqEventCycle: a pool per cycle, the base pool drained by the outermost one.
#include <tqhost/toolkit/EventCycle.h>

#include "toolkit/ToolkitState.h"

TqEventCycle::TqEventCycle() : pool_(std::make_unique<NSAutoreleasePool>()) {
  TqToolkit::State& s = TqToolkit::state();
  if (s.cycleDepth++ == 0) ++s.cycleSerial;
}

TqEventCycle::~TqEventCycle() {
  pool_.reset();
  TqToolkit::State& s = TqToolkit::state();
  if (--s.cycleDepth == 0) TqToolkit::drainPool(s.pools.front().id, false);
}

bool TqEventCycle::isRunning() { return TqToolkit::state().cycleDepth > 0; }
