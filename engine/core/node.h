// Scene nodes: name, tag, activity, hierarchy, transform, and the components they own.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {

class Component;
class Scene;

// Euler angles are degrees in a left-handed, y-up frame, applied z, then x, then y: a positive
// turn about y carries +z towards +x, a positive turn about x tips +z downwards. Read angles are
// normalised to [0, 360).
Quat EulerToQuat(const Vec3& degrees);
Vec3 QuatToEuler(const Quat& q);

class Node final : public Object {
 public:
  ~Node() override;

  std::string name;
  std::string tag;

  // --- hierarchy ---
  Node* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  // Room for `count` children in all, so nodes hung under this one later allocate nothing.
  void ReserveChildren(size_t count) { children_.reserve(count); }
  Node* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Creates an active child at the parent's origin.
  Node* CreateChild(std::string childName);
  // Moves this node under `parent` (nullptr: the root of its scene). With `keepWorld`, the world
  // position, rotation and scale are kept; otherwise the local ones are.
  void SetParent(Node* parent, bool keepWorld = true);
  // First descendant (depth first) with this name, or nullptr. "a/b" walks child names.
  Node* Find(const std::string& path) const;
  bool IsDescendantOf(const Node* other) const;

  // --- activity ---
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activation callbacks fire only where effective activity changes.
  void SetActive(bool active);

  // --- transform ---
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }
  Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { localRotation_ = EulerToQuat(degrees); }

  Vec3 Position() const;
  void SetPosition(const Vec3& world);
  Quat Rotation() const;
  void SetRotation(const Quat& world);
  Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  Vec3 LossyScale() const;
  Mat4 LocalMatrix() const;
  Mat4 LocalToWorld() const;
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }

  // --- components ---
  // Creates the component on this node. Outside a construction batch its creation callback runs
  // at once, and its activation callback too if the node is active.
  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;
  // This node first, then descendants depth first; inactive ones only with `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(size_t i) const {
    return i < components_.size() ? components_[i].get() : nullptr;
  }

  // Destroys this node with its children and components at the end of the frame.
  void Destroy();
  bool IsDestroying() const { return destroying_; }
  // Keeps this root node (and everything under it) when another scene is loaded.
  void KeepAcrossLoads();

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  explicit Node(std::string nodeName, Scene* scene);

  void AttachComponent(std::unique_ptr<Component> c);
  void RefreshActivity();
  void SetSceneRecursive(Scene* scene);

  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

template <class T, class... A>
T* Node::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto owned = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned));
  return raw;
}

template <class T>
T* Node::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (const auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
