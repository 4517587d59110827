// Spawning the equipped vehicle.
#include "menu/train_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

void TrainManager::OnStart() {
  SaveScript* saver = saveScript;
  if (saver) saver->LoadData();
  LevelData* record = saver ? saver->levelData.Get() : nullptr;
  if (trainsPref.empty() || !spawnPos) return;
  int32_t chosen = record ? record->selectedTrain : 0;
  if (chosen < 0 || static_cast<size_t>(chosen) >= trainsPref.size()) {
    // A save from a build with more vehicles, or a damaged one: drive the first vehicle rather
    // than index past the list.
    engine::Log::Warning("Equipped vehicle " + std::to_string(chosen) +
                         " does not exist; using vehicle 0");
    chosen = 0;
  }
  engine::Node* vehicle = trainsPref[static_cast<size_t>(chosen)].Instantiate(
      engine::Vec3(0), engine::Quat(1, 0, 0, 0));
  vehicle->SetParent(spawnPos, true);
  const engine::Vec3 at = spawnPos->Position();
  vehicle->SetPosition({at.x, 0.36f, at.z});
}

}  // namespace railslide
