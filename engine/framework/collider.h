// Trigger volumes: spheres and boxes whose contact-begin reaches the components of both nodes.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"

namespace engine {

class Collider final : public Component {
 public:
  enum class Shape { Sphere, Box };

  Shape shape = Shape::Sphere;
  float radius = 0.5f;     // sphere, scaled by the node's largest world scale
  Vec3 halfExtents{0.5f};  // box, axis aligned, scaled by the node's world scale
  Vec3 center{0};          // offset from the node, in world units

  void OnEnable() override;
  void OnDisable() override;

  bool Overlaps(const Collider& other) const;
};

// Finds contacts that began this frame (frame step 6) and reports each once, to every active
// component of both nodes. A contact ends when the volumes part or either is deactivated.
class TriggerSystem {
 public:
  void Add(Collider* c);
  void Remove(Collider* c);
  void Detect();

 private:
  static void Report(Collider& self, Collider& other);
  std::vector<Collider*> colliders_;
  std::vector<std::pair<Collider*, Collider*>> contacts_;
  std::vector<std::pair<Collider*, Collider*>> begun_;
  std::vector<std::pair<Handle<Collider>, Handle<Collider>>> reporting_;
};

}  // namespace engine
