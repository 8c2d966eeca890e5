#pragma once

#include <cstddef>

namespace cad {

// Entities come by the million and live as long as their drawing: they are carved from large
// blocks, one free list per size, without the header and rounding that the general heap adds
// to each allocation (a fifth of a line's memory). Freed entities are reused by the next ones
// of their size; the blocks stay with the process. Builds with AddressSanitizer use the
// general heap, which it watches.
namespace entitypool {

void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

// For measuring: the bytes of the entities alive, and of the blocks they are carved from.
std::size_t bytesInUse();
std::size_t bytesReserved();

}  // namespace entitypool

}  // namespace cad
