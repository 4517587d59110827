// Earned stars flying as icons from a start point to the currency counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace railslide {

class CurrencyParticlesController;

// One flying icon: fades in, flies to the counter and on arrival goes back to the controller
// that sent it (or removes itself when there is none).
class CurrencyParticleBehaviour : public engine::Component {
 public:
  engine::Image* particleImage = nullptr;  // authored in the template

  // `speed` is the flight time in seconds, `delay` the randomness (each icon waits up to a tenth
  // of it); an empty `sprite` keeps the template's picture.
  void SpawnParticle(engine::Node* endTransform, float speed, float delay,
                     const std::string& sprite);

 private:
  friend class CurrencyParticlesController;
  void Landed();
  engine::Handle<CurrencyParticlesController> sender_;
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

  // Builds the icons of a three-star flight up front, hidden, so the first level end of a scene
  // builds none either.
  void OnStart() override;

 private:
  engine::Node* MakeIcon(const engine::Vec3& position, const engine::Quat& rotation);
  friend class CurrencyParticleBehaviour;
  // Landed icons, hidden, for the next flight: a level end builds no new ones once warm.
  std::vector<engine::Handle<engine::Node>> spare_;
  size_t built_ = 0;
};

}  // namespace railslide
