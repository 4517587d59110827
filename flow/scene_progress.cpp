// The game scene's route to its progress record.
#include "flow/scene_progress.h"

#include "board/scene/level_controller.h"
#include "engine/core/node.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

// Follows one chain of pointers, from board controller to save component to record to level
// database, each lookup building on the one before, so a null at an early link comes out as null
// at the end.
SaveScript* SceneSaveScript() {
  LevelController* board = LevelController::Instance();
  return board ? board->saveScript : nullptr;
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
