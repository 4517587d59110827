// Scenes and templates.
#include "engine/core/scene.h"

#include "engine/core/engine.h"

namespace engine {

// Builds and searches node trees: CreateNode gives ownership of a new node to its parent or to the
// scene's roots, and the caller gets a raw pointer. Template creates its root the same way, then
// runs the build function between BeginConstruction and EndConstruction. Detach and Adopt pass a
// root's ownership out of one scene and into another.
Scene::~Scene() = default;

Node* Scene::CreateNode(std::string nodeName, Node* parent) {
  std::unique_ptr<Node> n(new Node(std::move(nodeName), this));
  Node* raw = n.get();
  if (parent) {
    // The parent's scene wins over this one, so a new child starts in the same scene as its
    // parent.
    raw->scene_ = parent->scene_;
    raw->parent_ = parent;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(n));
  } else {
    roots_.push_back(std::move(n));
  }
  return raw;
}

Node* Scene::Find(const std::string& path) const {
  const auto slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name == first)
      return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
  }
  // A path with a slash must start at a root; only a bare name is searched for below the roots.
  if (slash != std::string::npos) return nullptr;
  for (const auto& r : roots_) {
    if (Node* n = r->Find(path)) return n;
  }
  return nullptr;
}

std::unique_ptr<Node> Scene::Detach(Node* root) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == root) {
      auto owned = std::move(*it);
      roots_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void Scene::Adopt(std::unique_ptr<Node> root) {
  root->parent_ = nullptr;
  root->scene_ = this;
  roots_.push_back(std::move(root));
}

Node* Template::Make(Node* parent, bool active) const {
  Engine& e = Engine::Current();
  Node* root = parent ? parent->CreateChild(name_) : e.ActiveScene().CreateNode(name_);
  // Switched off before the build, so whatever build_ adds goes under an already inactive root.
  if (!active) root->SetActive(false);
  e.BeginConstruction();
  if (build_) build_(*root);
  e.EndConstruction();
  return root;
}

Node* Template::Instantiate(Node* parent) const {
  return Make(parent, true);
}

Node* Template::Instantiate(const Vec3& position, const Quat& rotation, Node* parent) const {
  Engine& e = Engine::Current();
  Node* root = parent ? parent->CreateChild(name_) : e.ActiveScene().CreateNode(name_);
  e.BeginConstruction();
  if (build_) build_(*root);
  // Set after the build so the given placement overrides the build's, and before the batch ends so
  // creation callbacks see it.
  root->SetPosition(position);
  root->SetRotation(rotation);
  e.EndConstruction();
  return root;
}

Node* Template::InstantiateInactive(Node* parent) const {
  return Make(parent, false);
}

}  // namespace engine
