// Counts heap allocations made on the calling thread, in debug builds, so a frame that allocates
// can be reported and tests can check that a warm frame allocates nothing.
#pragma once

#include <cstdint>

namespace engine {

// Sanitizer builds count through the sanitizer's allocation hook (every malloc); other debug
// builds replace the global operator new. Release builds count nothing.
#if !defined(NDEBUG)
inline constexpr bool kCountsAllocations = true;
#else
inline constexpr bool kCountsAllocations = false;
#endif

// Allocations made so far on this thread (0 where nothing is counted).
int64_t ThreadAllocations();

// While alive, allocations on this thread are not counted: storage the sanitizer builds leave
// unpooled so that they still catch a use after free.
class UncountedAllocations {
 public:
  UncountedAllocations();
  ~UncountedAllocations();
  UncountedAllocations(const UncountedAllocations&) = delete;
  UncountedAllocations& operator=(const UncountedAllocations&) = delete;
};

}  // namespace engine
