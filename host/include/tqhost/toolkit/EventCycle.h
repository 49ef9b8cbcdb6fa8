// TqEventCycle: one turn of the host's event loop, the unit in which a user
// action runs and after which what it autoreleased is released.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <memory>
#include <utility>

#include <tqhost/base/HostExport.h>
#include <tqhost/toolkit/NSAutoreleasePool.h>

// While a cycle lives, its own pool is the innermost pool. When it ends, that
// pool drains: everything autoreleased during the cycle (objects handed out
// "not owned by the caller") is released. When the outermost cycle ends the
// base pool drains as well, so what was autoreleased outside any cycle (set-up
// code, static initialisation) goes at the end of the next outermost cycle.
// Cycles may nest (a modal loop inside an action); an inner cycle drains only
// its own pool.
class TQHOST_API TqEventCycle {
public:
  TqEventCycle();
  TqEventCycle(const TqEventCycle&) = delete;
  TqEventCycle& operator=(const TqEventCycle&) = delete;
  ~TqEventCycle();

  // Runs `action` as one cycle.
  template <class F>
  static void run(F&& action) {
    TqEventCycle cycle;
    std::forward<F>(action)();
  }

  // True while any cycle runs.
  static bool isRunning();

private:
  std::unique_ptr<NSAutoreleasePool> pool_;
};
