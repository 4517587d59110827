// Render registries.
#include "engine/render/render_world.h"

#include <algorithm>

#include "engine/render/camera.h"

namespace engine {
namespace {

// Keeps a list of plain pointers for each kind of render component. Adding twice or removing an
// absent item changes nothing. The lists own nothing, so a component must be removed before it is
// freed.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveItem(std::vector<T*>& list, T* item) {
  const auto it = std::find(list.begin(), list.end(), item);
  // Erasing in place keeps registration order, which settles camera ties and picks the main light.
  if (it != list.end()) list.erase(it);
}

}  // namespace

void RenderWorld::Add(MeshRenderer* r) {
  AddOnce(meshRenderers_, r);
}
void RenderWorld::Remove(MeshRenderer* r) {
  RemoveItem(meshRenderers_, r);
}
void RenderWorld::Add(TrailRenderer* t) {
  AddOnce(trails_, t);
}
void RenderWorld::Remove(TrailRenderer* t) {
  RemoveItem(trails_, t);
}
void RenderWorld::Add(Camera* c) {
  AddOnce(cameras_, c);
}
void RenderWorld::Remove(Camera* c) {
  RemoveItem(cameras_, c);
}
void RenderWorld::Add(Light* l) {
  AddOnce(lights_, l);
}
void RenderWorld::Remove(Light* l) {
  RemoveItem(lights_, l);
}

Camera* RenderWorld::MainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_) {
    // The strict comparison lets the earlier camera win a tie: depths 1, 0, 0 pick the second.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

// Forgets the pointers without freeing anything; a later Remove simply finds no entry.
void RenderWorld::Clear() {
  meshRenderers_.clear();
  trails_.clear();
  cameras_.clear();
  lights_.clear();
}

}  // namespace engine
