// A small scene that exercises the renderer: the window tests and the render benchmark open it.
#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace railslide {

inline constexpr const char* kDemoSceneName = "Demo";

// Lit boxes on a little board with a soft shadow, a ribbon trail circling it, and interface
// pictures, a text label and a half-transparent image. Node names the window tests look for:
// "Camera", "Sun", "ProbeBox", "Tower", "TopPanel", "Title", "AlphaPatch".
void BuildDemoScene(engine::Scene& scene);
void RegisterDemoScene(engine::Engine& engine);

}  // namespace railslide
