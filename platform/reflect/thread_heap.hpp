// Room made at once in a new thread's own heap, for a thread about to read many content files.
#pragma once

#include <cstddef>

namespace platform {

/// Grows the calling thread's heap by about `bytes` in one step and leaves the room free for what the
/// thread allocates next. glibc grows the heap of a thread other than the first a page at a time, a
/// system call for each page that also holds up the page faults of every other thread; a reader
/// that makes a megabyte of documents would make hundreds of them. Elsewhere it does nothing.
void ReserveThreadHeap(std::size_t bytes);

}  // namespace platform
