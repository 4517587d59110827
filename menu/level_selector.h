// The level selector: pages of level buttons filled from the progress record.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace railslide {

class LevelButton;
class SaveScript;

// Starts after the save component, so page 0 shows the stored progress.
class LevelSelector : public engine::Component {
 public:
  engine::Template buttonTemplate;  // builds a node carrying a LevelButton
  engine::Node* levelButtonsParent = nullptr;
  SaveScript* saveScript = nullptr;
  engine::Text* pageText = nullptr;
  // The stars the page's levels hold out of the three each can earn ("14/30").
  engine::Text* pageStarsText = nullptr;
  int32_t levelsPerPage = 10;
  int32_t currentPage = 0;
  // Slot s of every page reuses entry s; created on the first fill, never destroyed.
  std::vector<engine::Handle<LevelButton>> levelButtonsPool;

  void SetLevelsPage(int32_t pagetToShow);
  void NextPage();
  void PreviousPage();

  void OnStart() override;
};

}  // namespace railslide
