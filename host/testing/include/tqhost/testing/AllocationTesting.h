// Allocation failures on demand, for tests of what runs out of memory. A test
// program that links the TqHostAllocationTesting library has the C++
// allocator of its whole process (both libraries included, and the XML
// parser's own allocations, which go through it) replaced by one that counts
// allocations and fails the one it is told to. Programs that do not link it
// keep the standard allocator.
#pragma once

namespace TqHostTesting {

// From now on the n-th allocation (1-based) fails, and with `andAfter` every
// one after it too: the throwing forms of operator new throw std::bad_alloc,
// the nothrow forms give null. 0 disarms; the count starts again at each call.
void failAllocation(long n, bool andAfter = false);
// The allocations made since the last failAllocation call.
long allocationsCounted();
// How many allocations have failed since the last failAllocation call.
long allocationsFailed();

// Fails the n-th allocation made while it lives, and disarms at its end.
class FailingAllocation {
public:
  explicit FailingAllocation(long n, bool andAfter = false) { failAllocation(n, andAfter); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  ~FailingAllocation() { failAllocation(0); }
};

}  // namespace TqHostTesting
