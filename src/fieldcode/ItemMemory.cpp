// The memory of field items and wrappers.
//
// A region is an aligned block of kRegionSize bytes with a header that counts
// the blocks it handed out and has not had back; a block's region is found by
// rounding its address down. Blocks are handed out in order from the current
// region. A region whose count falls to zero is kept for reuse (up to
// kSpareRegions of them), so that splitting a code again after freeing the
// last one neither asks the system for memory nor faults in pages; a block
// larger than kLargestBlock gets a region of its own, given back with it.
//
// The kept regions go back when the library is unloaded.
//
// The library's calls all come on the host's main thread, so the store takes
// no lock. Under AddressSanitizer every block is an allocation of its own, so
// that the sanitizer sees each one's use and release.
#include "fieldcode/ItemMemory.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnBlocks = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnBlocks = true;
#else
constexpr bool kOwnBlocks = false;
#endif
#else
constexpr bool kOwnBlocks = false;
#endif

constexpr std::size_t kRegionSize = 64 * 1024;
constexpr std::size_t kLargestBlock = kRegionSize / 8;
// At most 32 MB kept per store: as much as the items of a code of some five
// million characters, which the store then makes again without the system.
constexpr std::size_t kSpareRegions = 512;
constexpr std::size_t kAlignment = alignof(std::max_align_t);  // what operator new promises

struct Store;

struct alignas(std::max_align_t) Region {
  Store* store;        // the store it belongs to; null for a region of one large block
  std::uint32_t live;  // blocks handed out and not yet given back
};
constexpr std::size_t kHeader = sizeof(Region);

Region* regionOf(void* block) noexcept {
  return reinterpret_cast<Region*>(reinterpret_cast<std::uintptr_t>(block) & ~(kRegionSize - 1));
}

void* newRegion(std::size_t bytes) { return ::operator new(bytes, std::align_val_t(kRegionSize)); }
void deleteRegion(Region* region) noexcept { ::operator delete(region, std::align_val_t(kRegionSize)); }

// The store's state: trivially destructible, so that blocks given back while
// the process ends find it as it was.
struct Store {
  Region* current;
  char* next;
  char* end;
  Region* spares[kSpareRegions];
  std::size_t spareCount;
};
constinit Store stores[2]{};

void keepOrDelete(Store& store, Region* region) noexcept {
  if (store.spareCount < kSpareRegions) {
    store.spares[store.spareCount++] = region;
    return;
  }
  deleteRegion(region);
}

// Makes a fresh region the store's current one; the old one goes once its blocks are back.
void startRegion(Store& store) {
  Region* region = store.spareCount ? store.spares[--store.spareCount] : static_cast<Region*>(newRegion(kRegionSize));
  region->store = &store;
  region->live = 0;
  Region* old = store.current;
  store.current = region;
  store.next = reinterpret_cast<char*>(region) + kHeader;
  store.end = reinterpret_cast<char*>(region) + kRegionSize;
  if (old && old->live == 0) keepOrDelete(store, old);
}

// Gives the kept regions back when the library is unloaded (or the process
// ends), so that loading and unloading the library again and again costs no
// memory. Blocks still out keep their regions.
struct GiveBack {
  GiveBack() = default;
  GiveBack(const GiveBack&) = delete;
  GiveBack& operator=(const GiveBack&) = delete;
  ~GiveBack() {
    for (Store& store : stores) {
      while (store.spareCount) deleteRegion(store.spares[--store.spareCount]);
      if (store.current && store.current->live == 0) {
        deleteRegion(store.current);
        store.current = nullptr;
        store.next = store.end = nullptr;
      }
    }
  }
};
const GiveBack giveBack;

}  // namespace

namespace TqItemMemory {

void* allocate(Kind kind, std::size_t size) {
  if (kOwnBlocks) return ::operator new(size);
  if (size > kLargestBlock) {
    if (size > SIZE_MAX - kHeader) throw std::bad_alloc();
    auto* region = static_cast<Region*>(newRegion(kHeader + size));
    region->store = nullptr;
    region->live = 1;
    return reinterpret_cast<char*>(region) + kHeader;
  }
  Store& store = stores[kind == Kind::kItems ? 0 : 1];
  size = size ? (size + kAlignment - 1) & ~(kAlignment - 1) : kAlignment;
  if (static_cast<std::size_t>(store.end - store.next) < size) startRegion(store);
  void* block = store.next;
  store.next += size;
  ++store.current->live;
  return block;
}

void release(void* block) noexcept {
  if (!block) return;
  if (kOwnBlocks) {
    ::operator delete(block);
    return;
  }
  Region* region = regionOf(block);
  if (!region->store) {
    deleteRegion(region);
    return;
  }
  if (--region->live != 0) return;
  Store& store = *region->store;
  if (region == store.current) {
    store.next = reinterpret_cast<char*>(region) + kHeader;  // the whole region is free again
    return;
  }
  keepOrDelete(store, region);
}

}  // namespace TqItemMemory
