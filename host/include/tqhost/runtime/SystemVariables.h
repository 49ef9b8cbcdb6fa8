// The host's system variables.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

#include <tqhost/base/HostExport.h>

inline constexpr int RTNORM = 5100;     // the call succeeded
inline constexpr int RTERROR = -5001;   // the call failed
inline constexpr short RTSHORT = 5003;  // result type: 16-bit integer

// A result buffer holding one value.
struct TqResBuf {
  short restype = 0;
  union {
    std::int16_t rint;
    std::int32_t rlong;
    double rreal;
  } resval{};
};

// Reads a system variable (names ignore case); RTNORM on success, RTERROR for a
// variable that does not exist or cannot be read now, or a null argument.
TQHOST_API int tqedGetVar(const wchar_t* name, TqResBuf* result);
// Sets a 16-bit system variable, creating it if need be; RTNORM on success.
TQHOST_API int tqedSetVar(const wchar_t* name, const TqResBuf* value);
