// Stops a compilation below C++20 at once, with the reason: every header of the
// host includes it first, before anything that would fail deep inside.
#pragma once

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "the headers of the stand-in host <tqhost/...> need C++20 (-std=c++20 or later)"
// #error lets the compiler go on into the headers, each failing in its own way;
// a missing header ends the compilation here.
#include <tqhost/base/stop-here-cxx20-is-needed>
#endif
