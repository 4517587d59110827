// PCG32 (O'Neill's XSH-RR variant) with unbiased bounded integers.
#include "engine/core/random.h"

namespace engine {
namespace {

Pcg32& Generator() {
  static Pcg32 g;
  return g;
}

}  // namespace

void Pcg32::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  Next();
  state_ += seed;
  Next();
}

uint32_t Pcg32::Next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int32_t Pcg32::Range(int32_t min, int32_t maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps every value equally likely.
  const uint32_t limit = static_cast<uint32_t>(-span) % span;
  uint32_t r = Next();
  while (r < limit) r = Next();
  return static_cast<int32_t>(static_cast<int64_t>(min) + (r % span));
}

void Random::Seed(uint64_t seed) {
  Generator().Seed(seed);
}

uint32_t Random::NextU32() {
  return Generator().Next();
}

float Random::Value() {
  // 24 bits fit a float exactly; dividing by 2^24 - 1 makes 1.0 reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

int32_t Random::Range(int32_t min, int32_t maxExclusive) {
  return Generator().Range(min, maxExclusive);
}

}  // namespace engine
