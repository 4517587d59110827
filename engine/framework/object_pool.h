// Named object pools: copies of one template, lent out per level and taken back all at once.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace engine {

// A pool lives on a node of its scene and dies with it. Copies are created inactive under the
// pool's node (creation callbacks run at once, activation waits until lent). Lending always picks
// the first object in creation order whose own active flag is off, so a level that takes the same
// number of objects gets the same objects every time; when all are out, the pool grows.
class ObjectPool final : public Component {
 public:
  ObjectPool(std::string poolName, Template objectTemplate, int initialCount);

  const std::string& Name() const { return name_; }
  // The live pool with this name, or nullptr.
  static ObjectPool* Find(const std::string& poolName);

  // Places an object at `worldPosition`, activates it and returns its node.
  Node* Take(const Vec3& worldPosition);
  // Same, returning the object's component of type T (nullptr if it has none).
  template <class T>
  T* Take(const Vec3& worldPosition) {
    Node* n = Take(worldPosition);
    return n ? n->GetComponent<T>() : nullptr;
  }
  // Deactivates every object. With `resetParent`, each goes back under the pool's node, keeping
  // its world placement; otherwise objects keep whatever parent they have now.
  void ReturnAll(bool resetParent = false);

  size_t Size() const { return objects_.size(); }
  Node* Object(size_t i) const { return i < objects_.size() ? objects_[i].Get() : nullptr; }
  size_t ActiveCount() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Node* Grow();

  std::string name_;
  Template template_;
  int initialCount_;
  std::vector<Handle<Node>> objects_;
  static std::vector<Handle<ObjectPool>>& Registry();
};

}  // namespace engine
