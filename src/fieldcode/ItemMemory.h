// The memory of field items and wrappers: small blocks handed out in order
// from regions of their own, so that the items of one code lie together and
// in the order they were made, and a block costs a few instructions.
#pragma once

#include <cstddef>

namespace TqItemMemory {

// The stores: items, which mostly live as long as one split or write, and
// wrappers, which may outlive them (the editor keeps one per token), so that
// long-lived wrappers do not keep the regions of freed items.
enum class Kind { kItems, kWrappers };

// A block of at least `size` bytes from the store of that kind, aligned for
// any object of that size (as operator new is). Out of memory is thrown.
void* allocate(Kind kind, std::size_t size);
// Gives back a block from allocate, of either kind; null does nothing.
void release(void* block) noexcept;

}  // namespace TqItemMemory
