// The fixed order in which the library's process-wide objects are created when
// it is loaded; they are destroyed in the reverse order when it is unloaded.
//
// The order is given here, in the code, and not by the order in which the
// linker happens to place the translation units: each object is defined with
// TQ_STARTUP(its step), and lower steps are constructed first.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

namespace TqStartup {
inline constexpr int kRootKey = 1001;          // the registry root text
inline constexpr int kFieldManager = 1002;     // the one field manager with its catalog
inline constexpr int kModuleManager = 1003;    // the attach step (resource module, manager start)
inline constexpr int kFieldPasteboard = 1004;  // the field pasteboard and its manager
}  // namespace TqStartup

#define TQ_STARTUP(step) __attribute__((init_priority(step)))
