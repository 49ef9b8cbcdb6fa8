// Handle types and limits of the host platform.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

static_assert(sizeof(wchar_t) == 4, "wide texts on this platform are 32-bit characters");

// A loaded module (a code module or a resource module). Opaque to callers.
struct TqHostModule;
using HMODULE = TqHostModule*;
using HINSTANCE = TqHostModule*;

using DWORD = std::uint32_t;

// Longest path text the host's path functions work with, terminating null included.
inline constexpr int TQ_MAX_PATH = 1024;
