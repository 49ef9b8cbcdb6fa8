// An argument area of exactly the right size for a function that takes a
// va_list: the arguments laid out where va_arg reads them, ending where a page
// that cannot be read begins, so that reading one argument too many faults (in
// every build) instead of reading the caller's stack. Shared by the tests and
// the fuzz targets of the host's formatter.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__linux__)
#define TQ_HAVE_ARGUMENT_AREA 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TQ_POISON(address, size) __asan_poison_memory_region(address, size)
#define TQ_UNPOISON(address, size) __asan_unpoison_memory_region(address, size)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TQ_POISON(address, size) __asan_poison_memory_region(address, size)
#define TQ_UNPOISON(address, size) __asan_unpoison_memory_region(address, size)
#endif
#endif
#ifndef TQ_POISON
#define TQ_POISON(address, size) static_cast<void>(0)
#define TQ_UNPOISON(address, size) static_cast<void>(0)
#endif

#ifdef TQ_HAVE_ARGUMENT_AREA

// The arguments as a caller passes them after the last named parameter. On
// x86-64 (System V) va_arg takes integers, pointers and doubles from the
// register save area while registers remain and then from the stack area, one
// 8-byte slot each, and long doubles always from the stack area, 16-byte
// aligned; the va_list made here says that every register is used, so every
// argument comes from the area built here.
class ArgumentArea {
public:
  void add(int value) { addSlot(&value, sizeof value, false); }
  void add(unsigned value) { addSlot(&value, sizeof value, false); }
  void add(long value) { addSlot(&value, sizeof value, false); }
  void add(long long value) { addSlot(&value, sizeof value, false); }
  void add(unsigned long long value) { addSlot(&value, sizeof value, false); }
  void add(const void* value) { addSlot(&value, sizeof value, false); }
  void add(double value) { addSlot(&value, sizeof value, false); }
  void add(long double value) { addSlot(&value, 10, true); }  // the x87 value; the rest is padding

  std::size_t count() const { return slots_.size(); }

  // Calls f with a va_list over the arguments, laid out at the end of readable
  // memory; what f returns is returned.
  template <class F>
  auto call(F&& f) const {
    // The area's start decides where the long doubles' alignment padding falls;
    // take the start that lets the last argument end exactly at the page end,
    // or else leave 8 bytes between them, poisoned for AddressSanitizer.
    std::size_t size = layout(0, nullptr);
    std::size_t phase = (16 - size % 16) % 16;
    if (phase != 0) {
      std::size_t other = layout(8, nullptr);
      if (other % 16 == 8) {
        size = other;
      } else {
        phase = 0;
        size += 8;
      }
    }
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t readable = (size + page - 1) / page * page + page;
    void* mapping = ::mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) std::abort();
    auto* base = static_cast<unsigned char*>(mapping);
    ::mprotect(base + readable, page, PROT_NONE);
    unsigned char* start = base + readable - size;
    const std::size_t used = layout(phase, start);
    TQ_POISON(start + used, size - used);
    struct Tag {
      unsigned gpOffset;
      unsigned fpOffset;
      void* overflowArea;
      void* registerArea;
    } tag{48, 176, start, nullptr};  // 6 of 6 general and 8 of 8 vector registers used
    static_assert(sizeof(std::va_list) == sizeof(Tag), "the System V va_list");
    std::va_list args;
    std::memcpy(&args, &tag, sizeof tag);
    // The poisoning outlives the mapping unless it is lifted; a later mapping may take its place.
    struct Unmap {
      void* mapping;
      std::size_t size;
      unsigned char* gap;
      std::size_t gapSize;
      ~Unmap() {
        TQ_UNPOISON(gap, gapSize);
        ::munmap(mapping, size);
      }
    } unmap{mapping, readable + page, start + used, size - used};
    return f(args);
  }

private:
  struct Slot {
    unsigned char bytes[16] = {};
    bool aligned16 = false;
  };

  void addSlot(const void* value, std::size_t size, bool aligned16) {
    Slot slot;
    std::memcpy(slot.bytes, value, size);
    slot.aligned16 = aligned16;
    slots_.push_back(slot);
  }

  // The size of the area for a start at `phase` (0 or 8) modulo 16; with a
  // start, the arguments are written there.
  std::size_t layout(std::size_t phase, unsigned char* start) const {
    std::size_t at = 0;
    for (const Slot& slot : slots_) {
      if (slot.aligned16 && (phase + at) % 16 != 0) at += 8;
      std::size_t size = slot.aligned16 ? 16 : 8;
      if (start) std::memcpy(start + at, slot.bytes, size);
      at += size;
    }
    return at;
  }

  std::vector<Slot> slots_;
};

#endif  // TQ_HAVE_ARGUMENT_AREA
