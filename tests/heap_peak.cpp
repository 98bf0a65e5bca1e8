/*
 * Replaces the plain and array forms of global operator new and delete. Each block's usable size
 * is added to or taken from a running count, and the peak is raised whenever the count passes it.
 * The three tokivu::test functions read both values and can set the peak back to the count now in
 * use.
 */
#include "tests/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void* Take(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    const std::size_t now = inUse += malloc_usable_size(p);
    std::size_t seen = peak;
    // A failed exchange reloads seen, so the loop ends once the peak is at least now.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return p;
}

void Give(void* p) {
    if (!p) return;
    inUse -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }

namespace tokivu::test {
std::size_t HeapInUse() { return inUse; }
std::size_t HeapPeak() { return peak; }
void ResetHeapPeak() { peak = inUse.load(); }
}  // namespace tokivu::test
