// The game scene's vehicle spawner: places a copy of the equipped vehicle, which is the rider.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace engine {
class Node;
}

namespace railslide {

class SaveScript;

// Starts after the save component and before the game flow (its vehicle must exist when the
// first level's lead-in begins).
inline constexpr int kTrainManagerExecutionOrder = -50;

class TrainManager : public engine::Component {
 public:
  engine::Node* spawnPos = nullptr;
  std::vector<engine::Template> trainsPref;  // vehicle templates in vehicle-index order
  SaveScript* saveScript = nullptr;          // holds the equipped vehicle

  void OnStart() override;
  int ExecutionOrder() const override { return kTrainManagerExecutionOrder; }
};

}  // namespace railslide
