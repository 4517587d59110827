// Scene node hierarchy, activity propagation and transforms.
#include "engine/core/node.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Keeps a tree in which each parent owns its children, and works out world transforms by walking
// up to the root on every call, with nothing cached to go stale. Activity is the opposite:
// activeInHierarchy_ is stored and pushed down by RefreshActivity, so whatever changes a node's
// own flag or its parent must call that. Moves between parents or scenes carry ownership in a
// local unique_ptr, and the scene pointer is updated through the whole subtree.
constexpr float kDegToRad = 0.017453292519943295f;

// Brings an angle into 0 up to 360: -90 gives 270 and 725 gives 5.
float Normalise360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0;  // -0.00001 must read 0, not 359.99999
  if (std::fabs(d) < 1e-4f) d = 0;
  return d;
}

}  // namespace

Quat EulerToQuat(const Vec3& degrees) {
  const Quat qx = glm::angleAxis(degrees.x * kDegToRad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(degrees.y * kDegToRad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(degrees.z * kDegToRad, Vec3(0, 0, 1));
  // Applied to a vector, z turns first, then x, then y. QuatToEuler takes the matrix apart for
  // exactly this order, so the two must change together.
  return glm::normalize(qy * qx * qz);
}

Vec3 QuatToEuler(const Quat& q) {
  // R = Ry * Rx * Rz: m[1][2] = -sin(x); m[0][2] = sin(y)cos(x), m[2][2] = cos(y)cos(x);
  // m[1][0] = cos(x)sin(z), m[1][1] = cos(x)cos(z)  (row, column).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&](int row, int col) { return m[col][row]; };  // glm is column-major
  const float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
  // asin covers only -90 to 90 degrees, so the angles may differ from those put in while the
  // rotation is the same: (100, 0, 0) comes back as (80, 180, 180).
  float x = std::asin(sx);
  float y, z;
  // The limit lies about 0.26 degrees from straight up or down. Beyond it cos(x) is nearly 0, and
  // both atan2 calls would work on noise.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Gimbal lock: put the whole turn into y.
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0;
  }
  const float r = 1.0f / kDegToRad;
  return {Normalise360(x * r), Normalise360(y * r), Normalise360(z * r)};
}

Node::Node(std::string nodeName, Scene* scene) : name(std::move(nodeName)), scene_(scene) {}

Node::~Node() {
  // Children go first so that no child outlives the node it points to.
  children_.clear();
  components_.clear();
}

Node* Node::CreateChild(std::string childName) {
  return scene_->CreateNode(std::move(childName), this);
}

// A node counts as its own descendant, which is how SetParent also refuses to put a node under
// itself.
bool Node::IsDescendantOf(const Node* other) const {
  for (const Node* p = this; p; p = p->parent_) {
    if (p == other) return true;
  }
  return false;
}

// Each part of the path matches at any depth, direct children before deeper ones. "arm/hand" takes
// the first "arm" found and searches only below it, without trying another "arm" if that fails.
Node* Node::Find(const std::string& path) const {
  const auto slash = path.find('/');
  if (slash != std::string::npos) {
    Node* first = Find(path.substr(0, slash));
    return first ? first->Find(path.substr(slash + 1)) : nullptr;
  }
  for (const auto& child : children_) {
    if (child->name == path) return child.get();
  }
  for (const auto& child : children_) {
    if (Node* n = child->Find(path)) return n;
  }
  return nullptr;
}

void Node::SetParent(Node* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent && parent->IsDescendantOf(this)) return;  // would make a cycle
  // World values are taken while the old parent still applies; after the move they would be
  // computed from the new one.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();

  std::unique_ptr<Node> self;
  if (parent_) {
    auto& siblings = parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
      if (it->get() == this) {
        // Ownership moves out before the erase, which would otherwise destroy this node.
        self = std::move(*it);
        siblings.erase(it);
        break;
      }
    }
  } else {
    // Detach needs the scene that holds the node now, so it comes before scene_ can change.
    self = scene_->Detach(this);
  }
  parent_ = parent;
  if (parent) {
    if (parent->scene_ != scene_) SetSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(self));
  } else {
    scene_->Adopt(std::move(self));
  }
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Scale is divided per axis: world 6 under a parent of 2 gives local 3. A parent axis of 0
    // cannot be divided out, so the world value is stored as it is.
    const Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
    localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                   ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                   ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
  }
  RefreshActivity();
}

void Node::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivity();
}

void Node::RefreshActivity() {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // An unchanged node ends the walk, since nothing below it can change through it. The new state
  // is stored before the children are visited because they read it from their parent.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Engine* engine = Engine::CurrentOrNull();
  // Indexing: a callback may add components or children while we walk.
  for (size_t i = 0; i < components_.size(); ++i) {
    if (engine) engine->NotifyActivity(components_[i].get());
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActivity();
}

Mat4 Node::LocalMatrix() const {
  // Scale applies first, then rotation, then translation: with scale 2 and position 10, a point at
  // 1 lands at 12 when unrotated.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  m = glm::scale(m, localScale_);
  return m;
}

Mat4 Node::LocalToWorld() const {
  return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Vec3 Node::Position() const {
  if (!parent_) return localPosition_;
  return Vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1.0f));
}

void Node::SetPosition(const Vec3& world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  localPosition_ = Vec3(glm::inverse(parent_->LocalToWorld()) * glm::vec4(world, 1.0f));
}

Quat Node::Rotation() const {
  return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void Node::SetRotation(const Quat& world) {
  localRotation_ =
      parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world) : glm::normalize(world);
}

// Multiplies the scales axis by axis and leaves rotations out, so under a rotated, unevenly scaled
// parent it only approximates the world matrix.
Vec3 Node::LossyScale() const {
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Node::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The component has its node and its owner before the engine hears of it, so registration finds
  // it in place.
  raw->node_ = this;
  components_.push_back(std::move(c));
  Engine::Current().RegisterComponent(raw);
}

void Node::Destroy() {
  if (destroying_) return;
  // Set before queueing, so repeated calls queue the node once. It stays in the tree when this
  // returns.
  destroying_ = true;
  Engine::Current().QueueDestroy(this);
}

void Node::KeepAcrossLoads() {
  if (parent_) return;  // only whole root trees move
  Engine& e = Engine::Current();
  if (scene_ == &e.PersistentScene()) return;
  // Detach must run while scene_ still names the old scene; self then owns the tree until the
  // persistent scene adopts it.
  auto self = scene_->Detach(this);
  SetSceneRecursive(&e.PersistentScene());
  e.PersistentScene().Adopt(std::move(self));
}

}  // namespace engine
