// Registry of everything drawable in the running scenes (meshes, trails, cameras, lights).
#pragma once

#include <vector>

namespace engine {

class MeshRenderer;
class TrailRenderer;
class Camera;
class Light;

// Render-side components register here while active so a backend never walks the scene tree.
// Lists keep registration order; a component is in a list exactly while it is effectively active.
// Pointers are valid until the component's OnDisable, which always runs before it is freed.
class RenderWorld {
 public:
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(TrailRenderer* t);
  void Remove(TrailRenderer* t);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);

  const std::vector<MeshRenderer*>& MeshRenderers() const { return meshRenderers_; }
  const std::vector<TrailRenderer*>& Trails() const { return trails_; }
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  const std::vector<Light*>& Lights() const { return lights_; }

  // The camera that draws the scene: lowest depth, then first registered. nullptr when none.
  Camera* MainCamera() const;
  // The first active light, or nullptr (a backend then uses a default sun).
  Light* MainLight() const { return lights_.empty() ? nullptr : lights_.front(); }

  void Clear();

 private:
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<TrailRenderer*> trails_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
};

}  // namespace engine
