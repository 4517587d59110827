// PCG32 (O'Neill's XSH-RR variant) with unbiased bounded integers; no engine state, so the pure
// rules and the level generator can use it.
#include "engine/core/random.h"

namespace engine {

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

}  // namespace engine
