// Asking for memory ahead of its use, for loops over the parts of a long field.
// Private to the host library.
#pragma once

#include <cstddef>

namespace TqHost {

// Asks for the memory at p ahead of its use (a hint: nothing is read, and an
// address that is not mapped is no fault). The sub-fields of a field lie apart
// in the heap; a loop over a long field's parts asks for the part some places
// ahead, so that it does not wait for each in turn.
inline void readSoon(const void* p) noexcept {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  static_cast<void>(p);
#endif
}

// How many places ahead those loops ask.
inline constexpr std::size_t kReadAhead = 8;

}  // namespace TqHost
