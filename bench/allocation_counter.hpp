// Counts every heap allocation of a benchmark program, so that a steady frame or step can be shown
// to make none. Include it in exactly one file of a benchmark: it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// g++ sees malloc behind the replaced operator new and free behind delete and calls them mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<long long> g_allocations{0};

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
