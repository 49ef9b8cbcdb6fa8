// The toolkit's process-wide state. Private to the host library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NSObject;
class NSPasteboard;
class NSString;

namespace TqToolkit {

// One autorelease pool of the stack: the references it will release.
struct Pool {
  std::uint64_t id = 0;
  std::vector<NSObject*> objects;
};

// The addresses of the objects alive, in one table of their own (open
// addressing): an object made or gone costs a probe or two and no allocation
// of its own, as toolkit objects are made by the thousand.
class LiveObjects {
public:
  // False when the address was there already.
  bool insert(const NSObject* object);
  // False when the address was not there.
  bool erase(const NSObject* object) noexcept;
  bool contains(const NSObject* object) const noexcept;
  std::size_t size() const noexcept { return size_; }
  // The addresses, in no particular order.
  std::vector<const NSObject*> all() const;

private:
  static constexpr std::uintptr_t kEmpty = 0;
  static constexpr std::uintptr_t kGone = 1;  // a slot whose object went; probes go past it
  std::size_t slotOf(std::uintptr_t key) const noexcept;
  void rebuild(std::size_t capacity);

  std::vector<std::uintptr_t> slots_;  // a power of two of them, or none
  std::size_t size_ = 0;               // the addresses in the table
  std::size_t taken_ = 0;              // the slots not empty (addresses and gone ones)
};

// (Defined here: the testing face reads the table too.)
inline std::size_t LiveObjects::slotOf(std::uintptr_t key) const noexcept {
  // The address's bits mixed (objects are aligned, so its low bits say little).
  std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
}

inline void LiveObjects::rebuild(std::size_t capacity) {
  std::vector<std::uintptr_t> old(capacity, kEmpty);  // made first: should it fail, nothing changed
  old.swap(slots_);
  taken_ = size_;
  for (std::uintptr_t key : old) {
    if (key == kEmpty || key == kGone) continue;
    std::size_t i = slotOf(key);
    while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = key;
  }
}

inline bool LiveObjects::insert(const NSObject* object) {
  const auto key = reinterpret_cast<std::uintptr_t>(object);
  // At most three quarters of the slots taken, so that a probe ends soon; the
  // gone ones are dropped when the table is made again.
  if ((taken_ + 1) * 4 > slots_.size() * 3) {
    // Twice the slots when over half are addresses, else as many without the gone ones.
    const bool full = (size_ + 1) * 2 > slots_.size();
    rebuild(std::max<std::size_t>(64, full ? slots_.size() * 2 : slots_.size()));
  }
  std::size_t i = slotOf(key);
  std::size_t gone = slots_.size();
  while (slots_[i] != kEmpty) {
    if (slots_[i] == key) return false;
    if (slots_[i] == kGone && gone == slots_.size()) gone = i;
    i = (i + 1) & (slots_.size() - 1);
  }
  if (gone != slots_.size()) {
    slots_[gone] = key;
  } else {
    slots_[i] = key;
    ++taken_;
  }
  ++size_;
  return true;
}

inline bool LiveObjects::erase(const NSObject* object) noexcept {
  if (slots_.empty()) return false;
  const auto key = reinterpret_cast<std::uintptr_t>(object);
  for (std::size_t i = slotOf(key); slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i] != key) continue;
    slots_[i] = kGone;
    --size_;
    return true;
  }
  return false;
}

inline bool LiveObjects::contains(const NSObject* object) const noexcept {
  if (slots_.empty()) return false;
  const auto key = reinterpret_cast<std::uintptr_t>(object);
  for (std::size_t i = slotOf(key); slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i] == key) return true;
  }
  return false;
}

inline std::vector<const NSObject*> LiveObjects::all() const {
  std::vector<const NSObject*> out;
  out.reserve(size_);
  for (std::uintptr_t key : slots_) {
    if (key != kEmpty && key != kGone) out.push_back(reinterpret_cast<const NSObject*>(key));
  }
  return out;
}

struct State {
  State();

  std::unordered_set<std::string> selectorNames;

  // The pool stack; the first pool is the base pool, always in place.
  std::vector<Pool> pools;
  std::uint64_t nextPoolId = 1;
  int cycleDepth = 0;
  std::uint64_t cycleSerial = 0;  // counts the outermost event cycles begun

  // Every counted object alive now, and the history of counts.
  LiveObjects live;
  long long allocated = 0;
  long long deallocated = 0;
  int overReleases = 0;
  int unbalancedDeallocations = 0;

  std::uint64_t nextObservationId = 1;

  std::unordered_map<std::wstring, NSString*> constants;  // immortal strings by text
  NSPasteboard* generalPasteboard = nullptr;              // immortal, made on first use
};

// The one state, made on first use and never destroyed, so that objects may be
// released from static destructors of modules that unload late.
State& state();

// Adds a reference to the innermost pool.
void addToInnermostPool(NSObject* object);
// Releases everything in the pool with this id and in every pool pushed after
// it (innermost first); references autoreleased meanwhile are released too.
// With `pop` the pools are removed from the stack (the base pool never is).
void drainPool(std::uint64_t id, bool pop);

}  // namespace TqToolkit
