// One seeded random source that gives the same numbers on every platform.
#pragma once

#include <cstdint>

namespace engine {

// PCG32 with our own distributions: the std:: distributions differ between libraries.
class Random {
 public:
  static void Seed(uint64_t seed);
  // Uniform in [0, 1], both ends possible.
  static float Value();
  // Uniform in [min, max], both ends possible.
  static float Range(float min, float max);
  // Uniform integer in [min, maxExclusive); returns min when the range is empty.
  static int32_t Range(int32_t min, int32_t maxExclusive);
  static uint32_t NextU32();
};

}  // namespace engine
