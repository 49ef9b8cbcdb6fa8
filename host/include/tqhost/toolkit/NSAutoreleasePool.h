// NSAutoreleasePool: a scope whose autoreleased references are released when
// it ends.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

#include <tqhost/base/HostExport.h>

class NSObject;

// Pools form a stack. While a pool is the innermost one, autorelease hands
// references to it; when the pool is destroyed it releases them (and anything
// they autorelease while going), and so does every pool pushed after it that
// is still in place. Below every pool the toolkit keeps a base pool, so that
// autorelease is safe at any time; the outermost event cycle (TqEventCycle)
// drains the base pool when it ends.
class TQHOST_API NSAutoreleasePool {
public:
  NSAutoreleasePool();
  NSAutoreleasePool(const NSAutoreleasePool&) = delete;
  NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
  ~NSAutoreleasePool();

  // Releases what the pool holds now; the pool stays in place.
  void drain();

  // Hands one reference of `object` to the innermost pool (what autorelease does).
  static void addObject(NSObject* object);
  // How many references the pools hold, all pools together.
  static std::uint64_t pendingReleases();

private:
  std::uint64_t id_ = 0;
};
