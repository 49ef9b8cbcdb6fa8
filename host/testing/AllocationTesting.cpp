// The replaced C++ allocator of test programs that fail allocations on demand.
// Every form of operator new and delete is replaced here, on malloc and free.
#include <tqhost/testing/AllocationTesting.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts allocations made through operator new and makes a chosen one fail, alone or with all that
// follow. The operators go through two helpers, which ask the counter first and then use the C
// allocator; the throwing forms turn null into bad_alloc and the nothrow forms return it. The
// counters are atomics because any thread may allocate.
std::atomic<long> counted{0};
std::atomic<long> failAt{0};
std::atomic<bool> failAfter{false};
std::atomic<long> failed{0};

// True when this allocation is to fail.
bool failsNow() {
  // Numbers start at 1, and the count goes on even when no failure is set or the allocation fails.
  long n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
  long at = failAt.load(std::memory_order_relaxed);
  // With failAt at 3, allocations 1 and 2 pass and 3 fails; 4 passes again unless failAfter is
  // set. Zero or less turns failures off.
  if (at <= 0 || n < at || (n > at && !failAfter.load(std::memory_order_relaxed))) return false;
  failed.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void* allocate(std::size_t size) noexcept {
  if (failsNow()) return nullptr;
  // malloc(0) may return null, which would look like a failure, so at least one byte is asked for.
  return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t align) noexcept {
  if (failsNow()) return nullptr;
  auto alignment = static_cast<std::size_t>(align);
  // Rounds up to a multiple of the alignment, as aligned_alloc is traditionally specified to need:
  // 20 bytes at alignment 16 become 32. A size of zero stays zero and is replaced by one full
  // alignment below.
  std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

}  // namespace

namespace TqHostTesting {

void failAllocation(long n, bool andAfter) {
  // Switched off first and armed last, so that allocations made meanwhile are not measured against
  // a half-changed setting.
  failAt.store(0, std::memory_order_relaxed);
  counted.store(0, std::memory_order_relaxed);
  failed.store(0, std::memory_order_relaxed);
  failAfter.store(andAfter, std::memory_order_relaxed);
  failAt.store(n, std::memory_order_relaxed);
}

long allocationsCounted() { return counted.load(std::memory_order_relaxed); }

long allocationsFailed() { return failed.load(std::memory_order_relaxed); }

}  // namespace TqHostTesting

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = allocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = allocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return allocateAligned(size, align);
}

// Plain free suits every form of delete, because memory from both malloc and aligned_alloc is
// released with it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
