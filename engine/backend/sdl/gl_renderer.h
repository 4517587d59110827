// Draws the render world and the interface with OpenGL ES 3.0 or OpenGL 3.3 core.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::sdl {

class TextRasterizer;

// Pixels of the window, [x, x + width) x [y, y + height), y up as GL counts.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Needs a current GL context for its whole life. Render draws one frame into the default
// framebuffer: shadow map, opaque meshes, alpha-blended meshes far to near, trails, then the
// interface in screen space. It reads the engine's registries and never changes the scene.
// What did not change since the last frame is not drawn again: the shadow map and the 3-D scene
// are kept and redrawn only where something moved, the interface is kept in a layer of its own
// once it holds still.
class GlRenderer {
 public:
  explicit GlRenderer(TextRasterizer& text);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // `es`: the context is OpenGL ES (the shader version line differs). False with a reason.
  bool Init(bool es, std::string& error);
  // width, height: drawable size in pixels. Returns where the window's pixels changed: all of
  // them (true), or only `ChangedRects()` (false, and none at all when that is empty).
  bool Render(Engine& engine, int width, int height);
  const std::vector<WindowRect>& ChangedRects() const;
  // The window keeps its pixels from one frame to the next (it is presented by copying parts of
  // a back buffer that is never swapped away): a frame need only draw what changed in it.
  void SetWindowKept(bool kept);
  // The window's pixels are lost (exposed, resized, shown again): the next frame draws them all.
  void InvalidateWindow();
  // After the frame's step, before Render: whether this frame would look any different from the
  // last one drawn (scene, interface, camera, light, size). An unchanged frame need not be drawn.
  bool Changed(Engine& engine, int width, int height);
  // Draws into an offscreen framebuffer first and copies it to the window. Screenshots then read
  // pixels the window system cannot have clipped (a window covered by another one).
  void SetOffscreen(bool offscreen);
  // Draws the 3-D scene at this fraction of the drawable's size (0.25 to 1) and scales it up
  // under the interface, which stays sharp: for slow software GL.
  void SetRenderScale(float scale);
  // False: every frame draws every pixel again, the reference partial redraws must match.
  void SetPartialRedraw(bool partial);
  // The last frame as RGB rows, top row first (call before the swap).
  void ReadPixels(int width, int height, std::vector<uint8_t>& rgb) const;
  // Labels rasterised so far (each costs one SDL_ttf call and one texture upload).
  uint64_t TextRasterizations() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
