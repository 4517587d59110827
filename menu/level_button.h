// One button of the level selector: level number, stars or lock, and the way into that level.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace railslide {

class LevelData;
class SaveScript;
class StarsUI;

class LevelButton : public engine::Component {
 public:
  engine::Button* thisButton = nullptr;
  engine::Text* levelText = nullptr;
  engine::Text* lockedText = nullptr;
  StarsUI* starsUI = nullptr;
  int32_t level = 0;  // 0-based level index
  LevelData* levelData = nullptr;
  SaveScript* saveScript = nullptr;

  void SetLevelButtonData(int32_t inLevel, LevelData* inLevelData, SaveScript* inSaveScript,
                          int32_t inStars, bool inIsUnlocked);
  void OnButtonPressed();
};

}  // namespace railslide
