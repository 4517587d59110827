// The engine's shared random stream, kept in its services.
#include "engine/core/random.h"

#include "engine/core/services.h"

namespace engine {
namespace {

Pcg32& Generator() {
  return Services::Current().random;
}

}  // namespace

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
