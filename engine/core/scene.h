// Scenes (a set of root nodes built by a builder function) and templates (factories of nodes).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace engine {

class Scene {
 public:
  Scene(std::string sceneName, int buildIndex) : name_(std::move(sceneName)), index_(buildIndex) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  int BuildIndex() const { return index_; }

  // Creates an active node at the origin, under `parent` or as a root of this scene.
  Node* CreateNode(std::string nodeName, Node* parent = nullptr);
  size_t RootCount() const { return roots_.size(); }
  Node* Root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
  // First node with this name (or "a/b" path from a root name), searching roots in order.
  Node* Find(const std::string& path) const;

 private:
  friend class Node;
  friend class Engine;
  std::unique_ptr<Node> Detach(Node* root);
  void Adopt(std::unique_ptr<Node> root);

  std::string name_;
  int index_;
  std::vector<std::unique_ptr<Node>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

// A template is a factory: Instantiate builds a fresh copy every time. The build runs inside a
// construction batch, so the creation callbacks of the copy run after the whole copy exists.
class Template {
 public:
  using Build = std::function<void(Node& root)>;
  Template() = default;
  Template(std::string templateName, Build build)
      : name_(std::move(templateName)), build_(std::move(build)) {}

  const std::string& Name() const { return name_; }
  explicit operator bool() const { return static_cast<bool>(build_); }

  // A copy under `parent` (nullptr: root of the active scene), at the parent's origin unless the
  // build places it.
  Node* Instantiate(Node* parent = nullptr) const;
  // A copy placed at a world position and rotation.
  Node* Instantiate(const Vec3& position, const Quat& rotation, Node* parent = nullptr) const;
  // A copy that is inactive from the start: creation callbacks run, activation callbacks wait
  // until the copy is first activated (object pools use this).
  Node* InstantiateInactive(Node* parent) const;

 private:
  Node* Make(Node* parent, bool active) const;
  std::string name_;
  Build build_;
};

}  // namespace engine
