// One seeded random source that gives the same numbers on every platform.
#pragma once

#include <cstdint>

namespace engine {

// PCG32 (O'Neill's XSH-RR variant) as a value, for code that needs a stream of its own, such as
// the level generator, whose output must not depend on who else draws numbers.
class Pcg32 {
 public:
  Pcg32() = default;
  explicit Pcg32(uint64_t seed) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t Next();
  // Uniform integer in [min, maxExclusive), unbiased; returns min when the range is empty.
  int32_t Range(int32_t min, int32_t maxExclusive);

 private:
  uint64_t state_ = 0x853c49e6748fea9bULL;
  uint64_t inc_ = 0xda3e39cb94b95bdbULL;
};

// The engine's shared stream, with our own distributions: the std:: distributions differ
// between libraries.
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
