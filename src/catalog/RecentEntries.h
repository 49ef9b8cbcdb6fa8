// A small cache of what was lately worked out for a key, for the walks of a
// load that meet the same keys again and again. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace TqCatalogRead {

// `Ways` entries in each of `Sets` sets, chosen by a key's hash, the newest
// first; an entry that falls out of its set is simply worked out again when
// next asked for. `Entry` is default-constructible and movable; an entry made
// by default stands for none. The entries are made on first use.
template <class Entry, std::size_t Sets, std::size_t Ways = 4>
class RecentEntries {
  static_assert((Sets & (Sets - 1)) == 0, "a power of two");

public:
  // The entry of the set of `hash` for which `matches` (entry) holds, or null.
  template <class Match>
  Entry* find(std::uint64_t hash, Match&& matches) {
    if (!entries_) return nullptr;
    Entry* set = entries_.get() + (hash & (Sets - 1)) * Ways;
    for (std::size_t way = 0; way < Ways; ++way)
      if (matches(set[way])) return &set[way];
    return nullptr;
  }
  // A fresh entry first in the set of `hash`, where the oldest one goes.
  Entry& add(std::uint64_t hash) {
    if (!entries_) entries_ = std::make_unique<Entry[]>(Sets * Ways);
    Entry* set = entries_.get() + (hash & (Sets - 1)) * Ways;
    for (std::size_t way = Ways - 1; way > 0; --way) set[way] = std::move(set[way - 1]);
    set[0] = Entry{};
    return set[0];
  }
  // Forgets every entry.
  void clear() {
    if (entries_)
      for (std::size_t i = 0; i < Sets * Ways; ++i) entries_[i] = Entry{};
  }

private:
  std::unique_ptr<Entry[]> entries_;
};

// A hash of an address, for keys that are addresses.
inline std::uint64_t addressHash(const void* address) {
  return (reinterpret_cast<std::uintptr_t>(address) * 0x9E3779B97F4A7C15ull) >> 32;
}

}  // namespace TqCatalogRead
