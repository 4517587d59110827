// PCG32 (O'Neill's XSH-RR variant) with unbiased bounded integers.
#include "engine/core/random.h"

namespace engine {
namespace {

struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  uint64_t inc = 0xda3e39cb94b95bdbULL;

  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
};

Pcg32& Generator() {
  static Pcg32 g;
  return g;
}

}  // namespace

void Random::Seed(uint64_t seed) {
  Pcg32& g = Generator();
  g.state = 0;
  g.inc = (seed << 1u) | 1u;
  g.Next();
  g.state += seed;
  g.Next();
}

uint32_t Random::NextU32() { return Generator().Next(); }

float Random::Value() {
  // 24 bits fit a float exactly; dividing by 2^24 - 1 makes 1.0 reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int32_t Random::Range(int32_t min, int32_t maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps every value equally likely.
  const uint32_t limit = static_cast<uint32_t>(-span) % span;
  uint32_t r = NextU32();
  while (r < limit) r = NextU32();
  return static_cast<int32_t>(static_cast<int64_t>(min) + (r % span));
}

}  // namespace engine
