// The currency flight: one icon per earned star, each on its own tween sequence.
#include "presentation/currency_particles_controller.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/framework/sequence.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_fade.h"

namespace railslide {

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
    engine::Node* icon = nullptr;
    while (!icon && !spare_.empty()) {
      icon = spare_.back().Get();
      spare_.pop_back();
    }
    if (icon) {
      icon->SetActive(true);
      icon->SetPosition(startTransform->Position());
      icon->SetRotation(startTransform->Rotation());
    } else {
      icon = MakeIcon(startTransform->Position(), startTransform->Rotation());
    }
    icon->SetLocalScale({1, 1, 1});
    if (auto* p = icon->GetComponent<CurrencyParticleBehaviour>()) {
      p->sender_ = this;
      p->SpawnParticle(endTransform, particlesAnimationTime, particlesRandomness,
                       currencyParticleSprite);
    }
  }
}

constexpr int kIconsBuiltAhead = 3;

void CurrencyParticlesController::OnStart() {
  if (!particleTemplate) return;
  for (int i = 0; i < kIconsBuiltAhead; ++i) {
    engine::Node* icon = MakeIcon(engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    icon->SetActive(false);
    spare_.push_back(engine::Handle<engine::Node>(icon));
  }
}

engine::Node* CurrencyParticlesController::MakeIcon(const engine::Vec3& position,
                                                    const engine::Quat& rotation) {
  engine::Node* icon = particleTemplate.Instantiate(position, rotation);
  if (canvas) icon->SetParent(canvas, true);
  // Every icon built may land at once: room for all of them, so a landing never grows the list.
  spare_.reserve(++built_);
  return icon;
}

void CurrencyParticleBehaviour::Landed() {
  CurrencyParticlesController* sender = sender_.Get();
  if (!sender) {
    node().Destroy();
    return;
  }
  node().SetActive(false);
  sender->spare_.push_back(engine::Handle<engine::Node>(&node()));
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
  // The flight's end runs only while the icon lives, so a plain pointer to it is safe there (and
  // fits in the callback without an allocation).
  engine::Tweener flight = engine::Tween2::LocalMove(self, target, speed);
  flight.OnComplete([this] { Landed(); });
  if (particleImage) {
    seq.Append(engine::Tween2::Fade(*particleImage, 1.0f, 0.2f));
    seq.Join(flight);
  } else {
    seq.Append(flight);
  }
}

}  // namespace railslide
