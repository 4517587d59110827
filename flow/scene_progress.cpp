// The game scene's route to its progress record.
#include "flow/scene_progress.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

SaveScript* SceneSaveScript() {
  engine::Node* progress = engine::Engine::Current().ActiveScene().Find(kProgressNode);
  return progress ? progress->GetComponent<SaveScript>() : nullptr;
}

LevelData* SceneRecord() {
  SaveScript* s = SceneSaveScript();
  return s ? s->levelData.Get() : nullptr;
}

LevelsDatabase* SceneLevels() {
  LevelData* record = SceneRecord();
  return record ? record->LevelsDatabaseRef : nullptr;
}

void SetActive(engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

}  // namespace railslide
