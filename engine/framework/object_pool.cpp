// Object pool lending and return.
#include "engine/framework/object_pool.h"

#include <algorithm>

#include "engine/core/services.h"

namespace engine {

namespace {
// Lends out copies of a template and takes them back by switching them off. Each pool enters a
// registry held by the current service set, where Find looks it up by name. An object's own active
// flag is the only record of whether it is lent, so deactivating one by any route returns it to
// the pool.
struct PoolRegistry {
  std::vector<Handle<ObjectPool>> pools;
};
}  // namespace

std::vector<Handle<ObjectPool>>& ObjectPool::Registry() {
  return Services::Current().Get<PoolRegistry>().pools;
}

ObjectPool::ObjectPool(std::string poolName, Template objectTemplate, int initialCount)
    : name_(std::move(poolName)),
      template_(std::move(objectTemplate)),
      initialCount_(initialCount) {}

ObjectPool* ObjectPool::Find(const std::string& poolName) {
  auto& reg = Registry();
  // Drops handles whose pool is gone, so the loop below can dereference each one.
  std::erase_if(reg, [](const Handle<ObjectPool>& h) { return !h; });
  for (const auto& h : reg) {
    if (h->name_ == poolName && !h->IsDestroying()) return h.Get();
  }
  return nullptr;
}

void ObjectPool::OnCreate() {
  Registry().push_back(this);
  for (int i = 0; i < initialCount_; ++i) Grow();
}

void ObjectPool::OnDestroy() {
  std::erase_if(Registry(), [this](const Handle<ObjectPool>& h) { return !h || h.Get() == this; });
}

Node* ObjectPool::Grow() {
  Node* n = template_.InstantiateInactive(&node());
  objects_.push_back(n);
  return n;
}

Node* ObjectPool::Take(const Vec3& worldPosition) {
  Node* chosen = nullptr;
  for (const auto& h : objects_) {
    // Tests the object's own flag, so an object under an inactive parent still counts as lent.
    if (h && !h->ActiveSelf() && !h->IsDestroying()) {
      chosen = h.Get();
      break;
    }
  }
  if (!chosen) chosen = Grow();
  // Placed before activation, so activation callbacks see the new position.
  chosen->SetPosition(worldPosition);
  chosen->SetActive(true);
  return chosen;
}

void ObjectPool::ReturnAll(bool resetParent) {
  for (const auto& h : objects_) {
    if (!h) continue;
    h->SetActive(false);
    // The move comes after deactivation; objects already under the pool's node are left alone.
    if (resetParent && h->Parent() != &node()) h->SetParent(&node(), true);
  }
}

size_t ObjectPool::ActiveCount() const {
  return static_cast<size_t>(
      std::count_if(objects_.begin(), objects_.end(),
                    [](const Handle<Node>& h) { return h && h->ActiveSelf(); }));
}

}  // namespace engine
