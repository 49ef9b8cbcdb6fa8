// FirstMatchTable: a compact hash table from keys to the first record, in list
// order, that has each key. The keys themselves are not kept: a slot holds 32
// bits of the key's hash and the record's place, and every answer is checked
// against the record itself, so a hash that two keys share costs a probe and
// never a wrong answer. Internal to the library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace TqCatalogIndex {

class FirstMatchTable {
public:
  // What find() gives when no record matches.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // Empties the table and makes room for `count` records, leaving a third of
  // the slots empty.
  void reset(std::size_t count) {
    slots_.assign(std::max<std::size_t>(8, count + count / 2 + 1), Slot{});
    slots_.shrink_to_fit();
  }

  // Adds the record at `place` under `hash`, unless a record added before has
  // the same key: `sameKey(other)` tells whether the record at `other` has the
  // key of the one being added. Records are added in list order, so each key
  // keeps its first record.
  template <class SameKey>
  void add(std::uint64_t hash, std::uint32_t place, SameKey&& sameKey) {
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t i = start(hash);; i = next(i)) {
      Slot& slot = slots_[i];
      if (slot.place == 0) {
        slot = Slot{tag, place + 1};
        return;
      }
      if (slot.tag == tag && sameKey(slot.place - 1)) return;
    }
  }

  // The place of the record under `hash` for which `matches(place)` holds, or
  // kNone. Of the records under one hash at most one has the key asked for.
  template <class Matches>
  std::uint32_t find(std::uint64_t hash, Matches&& matches) const {
    if (slots_.empty()) return kNone;
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t i = start(hash);; i = next(i)) {
      const Slot& slot = slots_[i];
      if (slot.place == 0) return kNone;
      if (slot.tag == tag && matches(slot.place - 1)) return slot.place - 1;
    }
  }

  // Starts loading the slot where add() and find() begin for `hash`.
  void prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[start(hash)]);
  }

private:
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t place = 0;  // the record's place + 1; 0 for an empty slot
  };
  // The first slot to try comes from the low 32 bits of the hash, scaled to
  // the table's size; the tag is the high 32 bits.
  std::size_t start(std::uint64_t hash) const {
    return static_cast<std::size_t>(((hash & 0xFFFFFFFFu) * slots_.size()) >> 32);
  }
  std::size_t next(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  std::vector<Slot> slots_;
};

// A hash of a 64-bit number that spreads every bit over the whole result.
inline std::uint64_t mixBits(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// A hash of a text, each character first passed through `map` (lowering, or
// none): the characters two at a time, each pair multiplied in, then mixed so
// that every bit counts.
template <class Map>
std::uint64_t hashText(std::wstring_view text, Map&& map) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ text.size();
  auto add = [&h](wchar_t first, wchar_t second) {
    const std::uint64_t pair =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32 | static_cast<std::uint32_t>(second);
    h = (h ^ pair) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  };
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) add(map(text[i]), map(text[i + 1]));
  if (i < text.size()) add(map(text[i]), 0);
  return mixBits(h);
}

}  // namespace TqCatalogIndex
