// Counts heap allocations on the benchmark's thread. Debug builds use the engine's own count;
// release builds replace the global operator new here. Include it in exactly one source file of
// a benchmark program.
#pragma once

#include <cstdlib>
#include <new>

#include "engine/core/allocation_count.h"

namespace bench {
#if !defined(NDEBUG)
inline long long Allocations() {
  return engine::ThreadAllocations();
}
#else
// Per thread: the file writer's and the hint search's own allocations are not the frame loop's.
inline thread_local long long allocations = 0;
inline long long Allocations() {
  return allocations;
}
#endif
}  // namespace bench

#if defined(NDEBUG)
void* operator new(std::size_t n) {
  ++bench::allocations;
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
