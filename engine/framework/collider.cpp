// Overlap tests and contact bookkeeping.
#include "engine/framework/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {
namespace {

// Detects when trigger volumes start to touch and tells the components on both nodes. Enabled
// colliders register with the system; Detect first drops contacts that have parted, then tests
// each pair and records the new ones, and only then calls the handlers. A pair that stays in
// contact is kept in contacts_ and so is not reported again. Touching surfaces count as
// overlapping.
struct Box {
  Vec3 min, max;
};

Box WorldBox(const Collider& c) {
  // The absolute value keeps min below max when a node is mirrored by a negative scale.
  const Vec3 s = glm::abs(c.node().LossyScale());
  const Vec3 centre = c.node().Position() + c.center;
  const Vec3 h = c.halfExtents * s;
  return {centre - h, centre + h};
}

float WorldRadius(const Collider& c) {
  const Vec3 s = glm::abs(c.node().LossyScale());
  return c.radius * std::max({s.x, s.y, s.z});
}

bool SphereBox(const Vec3& p, float r, const Box& b) {
  // Clamping the centre gives the box point nearest to it. For a box from -0.5 to 0.5 and a centre
  // at x = 2, that is x = 0.5, so a radius of 1.5 just touches.
  const Vec3 q = glm::clamp(p, b.min, b.max);
  const Vec3 d = p - q;
  return glm::dot(d, d) <= r * r;
}

}  // namespace

void Collider::OnEnable() {
  Engine::Current().Triggers().Add(this);
}
void Collider::OnDisable() {
  Engine::Current().Triggers().Remove(this);
}

bool Collider::Overlaps(const Collider& o) const {
  if (shape == Shape::Sphere && o.shape == Shape::Sphere) {
    const Vec3 d = (node().Position() + center) - (o.node().Position() + o.center);
    const float r = WorldRadius(*this) + WorldRadius(o);
    return glm::dot(d, d) <= r * r;
  }
  if (shape == Shape::Box && o.shape == Shape::Box) {
    const Box a = WorldBox(*this), b = WorldBox(o);
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
  }
  // Equal shapes were handled above, so exactly one of the two is a sphere here.
  const Collider& s = shape == Shape::Sphere ? *this : o;
  const Collider& b = shape == Shape::Sphere ? o : *this;
  return SphereBox(s.node().Position() + s.center, WorldRadius(s), WorldBox(b));
}

void TriggerSystem::Add(Collider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end())
    colliders_.push_back(c);
}

void TriggerSystem::Remove(Collider* c) {
  std::erase(colliders_, c);
  // Forgetting the contacts too keeps no pointer to a removed collider, and lets the pair be
  // reported anew once it is enabled again.
  std::erase_if(contacts_, [c](const auto& p) { return p.first == c || p.second == c; });
}

void TriggerSystem::Report(Collider& self, Collider& other) {
  Node& n = self.node();
  for (size_t i = 0; i < n.ComponentCount(); ++i) {
    Component* comp = n.ComponentAt(i);
    if (comp && comp->IsActiveAndEnabled()) comp->OnTriggerContactBegin(other);
  }
}

void TriggerSystem::Detect() {
  // Contacts that ended.
  std::erase_if(contacts_, [](const auto& p) { return !p.first->Overlaps(*p.second); });
  begun_.clear();
  for (size_t i = 0; i < colliders_.size(); ++i) {
    for (size_t j = i + 1; j < colliders_.size(); ++j) {
      Collider* a = colliders_[i];
      Collider* b = colliders_[j];
      // Volumes on the same node never form a contact.
      if (&a->node() == &b->node()) continue;
      if (!a->Overlaps(*b)) continue;
      // Ordering by address gives a pair one key, whatever order the two stand in the list, which
      // changes as colliders are re-enabled.
      const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
      if (std::find(contacts_.begin(), contacts_.end(), key) != contacts_.end()) continue;
      contacts_.push_back(key);
      begun_.push_back(key);
    }
  }
  if (begun_.empty()) return;
  // Handlers may deactivate either side; handles keep the reports safe.
  reporting_.clear();
  // Copied into handles before the first handler runs, as a handler may change contacts_ and
  // colliders_ through Remove.
  for (const auto& [a, b] : begun_) reporting_.emplace_back(a, b);
  for (auto& [ha, hb] : reporting_) {
    if (ha && hb && ha->IsActiveAndEnabled() && hb->IsActiveAndEnabled()) Report(*ha, *hb);
    // Checked again because the first report may have deactivated or destroyed either side.
    if (ha && hb && ha->IsActiveAndEnabled() && hb->IsActiveAndEnabled()) Report(*hb, *ha);
  }
}

}  // namespace engine
