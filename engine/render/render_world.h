// Registry of everything drawable in the running scenes (meshes, trails, cameras, lights).
#pragma once

namespace engine {

// Render-side components register here while active so a backend never walks the scene tree.
class RenderWorld {
 public:
  void Clear() {}
};

}  // namespace engine
