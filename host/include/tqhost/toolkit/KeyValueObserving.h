// Options and change records of key-value observing, the announcements that
// bindings are built on.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <tqhost/toolkit/FoundationTypes.h>

// An observer registered with this option is told once at registration.
inline constexpr NSUInteger NSKeyValueObservingOptionInitial = 0x04;
// An observer registered with this option is also told before each change
// (on willChangeValueForKey), not only after it.
inline constexpr NSUInteger NSKeyValueObservingOptionPrior = 0x08;

// What an observer is told about one announcement. The toolkit carries no old
// or new values: an observer reads the value it needs from the object.
struct KeyValueChange {
  bool isPrior = false;    // sent by willChangeValueForKey, before the change
  bool isInitial = false;  // sent at registration (NSKeyValueObservingOptionInitial)
};
