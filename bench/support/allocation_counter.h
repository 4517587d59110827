// Counts heap allocations on the benchmark's thread. Debug builds use the engine's own count;
// release builds replace the global operator new here. Include it in exactly one source file of
// a benchmark program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/allocation_count.h"

namespace bench {
#if !defined(NDEBUG)
inline long long Allocations() {
  return engine::ThreadAllocations();
}
#else
inline std::atomic<long long> allocations{0};
inline long long Allocations() {
  return allocations.load(std::memory_order_relaxed);
}
#endif
}  // namespace bench

#if defined(NDEBUG)
void* operator new(std::size_t n) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#endif
