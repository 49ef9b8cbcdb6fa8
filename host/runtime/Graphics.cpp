// The host's graphics queue. The stand-in host draws nothing; it counts the flushes.
#include <tqhost/runtime/Graphics.h>

#include "runtime/HostState.h"

void flushQueuedGraphics() { ++TqHost::state().counters.graphicsFlushes; }
