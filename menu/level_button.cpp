// Level selector button.
#include "menu/level_button.h"

#include <string>

#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "flow/stars_ui.h"
#include "menu/game_menu.h"
#include "progress/level_data.h"
#include "progress/preference_keys.h"
#include "progress/save_script.h"

namespace railslide {

// Fills one level button and, on a press, records its level as the selected one and starts the
// game through the menu. SetLevelButtonData must come first, because the press uses the level,
// record and save script it stores.
void LevelButton::SetLevelButtonData(int32_t inLevel, LevelData* inLevelData,
                                     SaveScript* inSaveScript, int32_t inStars, bool inIsUnlocked) {
  saveScript = inSaveScript;
  level = inLevel;
  levelData = inLevelData;
  if (levelText) levelText->text = engine::Format(engine::Tr("level %d"), inLevel + 1);
  if (starsUI) {
    // Stars are set only on an unlocked level; a locked one hides them and shows the lock text
    // instead.
    if (inIsUnlocked) starsUI->SetStarsUI(inStars, false);
    starsUI->node().SetActive(inIsUnlocked);
  }
  if (lockedText) lockedText->node().SetActive(!inIsUnlocked);
  if (thisButton) thisButton->interactable = inIsUnlocked;
}

// The choice is saved before the sequence starts, since that sequence ends by loading another
// scene.
void LevelButton::OnButtonPressed() {
  if (levelData) levelData->selectedLevel = level;
  if (saveScript) saveScript->SaveData();
  engine::Preferences::SetInt(kPickedLevelKey, 1);
  if (GameMenu* menu = GameMenu::Instance()) menu->StartRoutine(menu->StartGameSequence());
}

}  // namespace railslide
