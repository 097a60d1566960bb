#pragma once
// The memory of column-list rows: their objects and cell blocks, which come in millions and
// in a few dozen sizes. Blocks of up to kMaxPooled bytes are cut from large regions without
// a header of their own, one region per size, and handed back by size; a region whose blocks
// are all free goes back to the system. Larger blocks come from malloc. Any thread may call.
// Built with AddressSanitizer every block comes from malloc, so that the sanitizer checks
// row memory as any other.

#include <cstddef>

namespace kit::row_memory {

inline constexpr size_t kMaxPooled = 256;

// Never null; throws std::bad_alloc when the system has no memory.
void* Allocate(size_t size);
// size must be the one the block was allocated with.
void Free(void* block, size_t size);
// Bytes taken from the system for pooled blocks and touched so far, for benchmarks.
size_t BytesInUse();

}
