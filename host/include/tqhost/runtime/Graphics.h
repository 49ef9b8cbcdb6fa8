// The host's graphics queue.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/base/HostExport.h>

// Draws what is queued for display, so that a dialog opens over an up-to-date drawing.
TQHOST_API void flushQueuedGraphics();
