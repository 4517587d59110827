// How the game scene's components reach the progress record: the save component on the scene's
// progress node. Each helper reads none when a piece is missing.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace railslide {

class LevelData;
class LevelsDatabase;
class SaveScript;

// The node of the game scene that holds the progress record and its save component.
inline constexpr const char* kProgressNode = "Progress";

SaveScript* SceneSaveScript();
LevelData* SceneRecord();
LevelsDatabase* SceneLevels();
// The first component of its kind in the active scene, for tools and tests that were not wired
// to it (a search of the whole scene: not for the frame loop of the game itself).
template <class T>
T* FindInScene();

// Turns an authored node on or off; a node the content left out is skipped.
void SetActive(engine::Node* node, bool active);

template <class T>
T* FindInScene() {
  const engine::Scene& scene = engine::Engine::Current().ActiveScene();
  for (size_t i = 0; i < scene.RootCount(); ++i) {
    if (T* found = scene.Root(i)->GetComponentInChildren<T>(true)) return found;
  }
  return nullptr;
}

}  // namespace railslide
