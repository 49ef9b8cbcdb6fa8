// The toolkit's integer, range and not-found types.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

using NSInteger = std::int64_t;
using NSUInteger = std::uint64_t;
// A unichar of the toolkit: characters are 32-bit, like the host's wide texts.
using unichar = wchar_t;

// What index searches return when nothing is found (the largest signed value).
inline constexpr NSUInteger NSNotFound = 0x7fffffffffffffffULL;

// A run of positions: the first position and how many follow it.
struct NSRange {
  NSUInteger location = 0;
  NSUInteger length = 0;
  friend bool operator==(const NSRange&, const NSRange&) = default;
};

inline constexpr NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return NSRange{location, length}; }
// The position just after the range.
inline constexpr NSUInteger NSMaxRange(NSRange range) { return range.location + range.length; }
