// Earned stars flying as icons from a start point to the currency counter.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace railslide {

// One flying icon: fades in, flies to the counter and removes itself on arrival.
class CurrencyParticleBehaviour : public engine::Component {
 public:
  engine::Image* particleImage = nullptr;  // authored in the template

  // `speed` is the flight time in seconds, `delay` the randomness (each icon waits up to a tenth
  // of it); an empty `sprite` keeps the template's picture.
  void SpawnParticle(engine::Node* endTransform, float speed, float delay,
                     const std::string& sprite);
};

class CurrencyParticlesController : public engine::Component {
 public:
  engine::Template particleTemplate;  // authored: a node with a CurrencyParticleBehaviour
  engine::Node* canvas = nullptr;     // authored: the interface layer the icons fly in
  std::string currencyParticleSprite;
  engine::Node* startTransform = nullptr;
  engine::Node* endTransform = nullptr;
  int32_t particlesAmount = 0;
  float particlesAnimationTime = 0;
  float particlesRandomness = 0;

  void SetCurrencyParticles(engine::Node* inStartTransform, engine::Node* inEndTransform,
                            int32_t inAmount, float inAnimationTime, float inRandomness,
                            const std::string& inSprite);
  void PlayAnimation();
};

}  // namespace railslide
