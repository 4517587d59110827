// How the game scene's components reach the progress record: through the board controller's save
// component, as every one of them does. Each helper reads none when a piece is missing.
#pragma once

namespace engine {
class Node;
}

namespace railslide {

class LevelData;
class LevelsDatabase;
class SaveScript;

SaveScript* SceneSaveScript();
LevelData* SceneRecord();
LevelsDatabase* SceneLevels();
// Turns an authored node on or off; a node the content left out is skipped.
void SetActive(engine::Node* node, bool active);

}  // namespace railslide
