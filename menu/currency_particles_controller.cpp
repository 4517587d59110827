// The currency flight: one icon per earned star, each on its own tween sequence.
#include "menu/currency_particles_controller.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/framework/sequence.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_fade.h"

namespace railslide {

// Sends a batch of icons from a start node to an end node and recycles them. SetCurrencyParticles
// stores the flight's settings, and PlayAnimation reads them, so it has to run after them. Each
// icon comes from the hidden spares or, when none is left, from MakeIcon, and SpawnParticle then
// puts it on its own tween. When the move ends, Landed hides the icon and hands it back to its
// sender's spares for the next flight.
void CurrencyParticlesController::SetCurrencyParticles(engine::Node* inStartTransform,
                                                       engine::Node* inEndTransform,
                                                       int32_t inAmount, float inAnimationTime,
                                                       float inRandomness,
                                                       const std::string& inSprite) {
  startTransform = inStartTransform;
  endTransform = inEndTransform;
  particlesAmount = inAmount;
  particlesAnimationTime = inAnimationTime;
  particlesRandomness = inRandomness;
  currencyParticleSprite = inSprite;
}

void CurrencyParticlesController::PlayAnimation() {
  if (!particleTemplate || !startTransform) return;
  for (int32_t i = 0; i < particlesAmount; ++i) {
    engine::Node* icon =
        particleTemplate.Instantiate(startTransform->Position(), startTransform->Rotation());
    if (canvas) icon->SetParent(canvas, true);
    icon->SetLocalScale({1, 1, 1});
    if (auto* p = icon->GetComponent<CurrencyParticleBehaviour>()) {
      p->SpawnParticle(endTransform, particlesAnimationTime, particlesRandomness,
                       currencyParticleSprite);
    }
  }
}

void CurrencyParticleBehaviour::SpawnParticle(engine::Node* endTransform, float speed, float delay,
                                              const std::string& sprite) {
  if (particleImage && !sprite.empty()) particleImage->picture = sprite;
  if (particleImage) particleImage->SetAlpha(0);
  engine::Node& self = node();
  engine::Vec3 target = self.LocalPosition();
  if (endTransform) {
    const engine::Vec3 world = endTransform->Position();
    target =
        self.Parent()
            ? engine::Vec3(glm::inverse(self.Parent()->LocalToWorld()) * glm::vec4(world, 1.0f))
            : world;
  }
  engine::Sequence seq = engine::Tween2::NewSequence();
  seq.AppendInterval(engine::Random::Range(0.0f, delay / 10.0f));
  if (particleImage) {
    seq.Append(engine::Tween2::Fade(*particleImage, 1.0f, 0.2f));
    seq.Join(engine::Tween2::LocalMove(self, target, speed));
  } else {
    seq.Append(engine::Tween2::LocalMove(self, target, speed));
  }
  seq.OnComplete([h = engine::Handle<engine::Node>(&self)] {
    if (h) h->Destroy();
  });
}

}  // namespace railslide
