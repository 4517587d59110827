// PCG32 (O'Neill's XSH-RR variant) with unbiased bounded integers.
#include "engine/core/random.h"

#include "engine/core/services.h"

namespace engine {
namespace {

uint32_t Next(RandomState& g) {
  const uint64_t old = g.state;
  g.state = old * 6364136223846793005ULL + g.inc;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

RandomState& Generator() {
  return Services::Current().random;
}

}  // namespace

void Random::Seed(uint64_t seed) {
  RandomState& g = Generator();
  g.state = 0;
  g.inc = (seed << 1u) | 1u;
  Next(g);
  g.state += seed;
  Next(g);
}

uint32_t Random::NextU32() {
  return Next(Generator());
}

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
