// Filling and paging the level selector.
#include "menu/level_selector.h"

#include <algorithm>
#include <string>

#include "board/level.h"
#include "engine/core/node.h"
#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "menu/level_button.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

void LevelSelector::OnStart() {
  currentPage = 0;
  SetLevelsPage(0);
}

void LevelSelector::SetLevelsPage(int32_t pagetToShow) {
  LevelData* record = saveScript ? saveScript->levelData.Get() : nullptr;
  LevelsDatabase* db = record ? record->LevelsDatabaseRef : nullptr;
  // The caption says how far the pages go, not only where the player is.
  const int32_t levels = db ? db->LevelsCount() : 0;
  const int32_t pages =
      levelsPerPage > 0 ? std::max(1, (levels + levelsPerPage - 1) / levelsPerPage) : 1;
  if (pageText) {
    pageText->text = engine::Format(engine::Format(engine::Tr("page %d of %s"), pagetToShow + 1),
                                    std::to_string(pages));
  }
  int32_t pageStars = 0, pageLevels = 0;
  bool focusPlaced = false;
  for (int32_t s = 0; s < levelsPerPage; ++s) {
    const int32_t level = pagetToShow * levelsPerPage + s;
    // The arrays should cover whole pages; a save from another build may hold shorter ones, and
    // a slot past their end reads as locked with no stars.
    const int32_t stars = record ? record->GetStars(level) : 0;
    const int32_t open = record ? record->GetLevelOpen(level) : 0;
    // Only real levels get the mirror: the database answers its last level for an index past the
    // end, and that level's values must not be overwritten with a padding slot's.
    if (db && level < db->LevelsCount()) {
      Level& mirror = db->GetLevel(level);
      mirror.totalStars = stars;
      mirror.levelOpen = open;
    }
    LevelButton* button = nullptr;
    if (static_cast<size_t>(s) < levelButtonsPool.size()) {
      button = levelButtonsPool[static_cast<size_t>(s)].Get();
    } else if (buttonTemplate && levelButtonsParent) {
      engine::Node* made = buttonTemplate.Instantiate(levelButtonsParent);
      button = made->GetComponent<LevelButton>();
      levelButtonsPool.emplace_back(button);
    }
    // A padding slot never opens, whatever marks a save holds for it: it has no level to start.
    const bool real = db && level < db->LevelsCount();
    const bool unlocked = open == 1 && real;
    if (real) {
      ++pageLevels;
      pageStars += std::clamp(stars, 0, 3);
    }
    if (button) button->SetLevelButtonData(level, record, saveScript, stars, unlocked);
    // Keys start on the page's first open level, never on the advert button above the page.
    if (button && button->thisButton) {
      button->thisButton->defaultFocus = unlocked && !focusPlaced;
      focusPlaced = focusPlaced || unlocked;
    }
  }
  if (pageStarsText)
    pageStarsText->text = std::to_string(pageStars) + "/" + std::to_string(3 * pageLevels);
}

void LevelSelector::NextPage() {
  LevelData* record = saveScript ? saveScript->levelData.Get() : nullptr;
  const int32_t count =
      record && record->LevelsDatabaseRef ? record->LevelsDatabaseRef->LevelsCount() : 0;
  if (levelsPerPage > 0 && levelsPerPage * (currentPage + 1) < count) {
    currentPage = currentPage + 1;
    SetLevelsPage(currentPage);
  }
}

void LevelSelector::PreviousPage() {
  if (currentPage > 0) {
    currentPage = currentPage - 1;
    SetLevelsPage(currentPage);
  }
}

}  // namespace railslide
