// The registrations of key-value observers kept by an observed object.
// Private to the host library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tqhost/toolkit/NSObject.h>
#include <tqhost/toolkit/Ref.h>

// The registrations on one observed object, in the order they were made.
struct NSObservationInfo {
  struct Entry {
    std::uint64_t id = 0;
    std::wstring key;
    WeakRef<NSObject> observer;  // cleared when the observer goes
    NSUInteger options = 0;
    void* context = nullptr;
  };
  std::vector<Entry> entries;

  void pruneDeadObservers() {
    std::erase_if(entries, [](const Entry& e) { return !e.observer; });
  }
  bool has(std::uint64_t id) const {
    for (const Entry& e : entries) {
      if (e.id == id && e.observer) return true;
    }
    return false;
  }
};
