// Fresh progress for a new player.
#include "content/progress_defaults.h"

#include <vector>

#include "content/content.h"
#include "progress/level_data.h"

namespace railslide {

void AuthorProgress(LevelData& record) {
  const int32_t levels = GameLevels().LevelsCount();
  // Integer round-up to whole pages: 23 levels give (23 + 9) / 10 = 3 pages, so 30 slots, while 20
  // levels give exactly 20.
  const int32_t slots = ((levels + kLevelsPerPage - 1) / kLevelsPerPage) * kLevelsPerPage;
  record.LevelsDatabaseRef = &GameLevels();
  record.money = 0;
  record.selectedTrain = 0;
  record.selectedLevel = 0;
  record.trainsList = MakeIntArray({1, 0, 0});
  std::vector<int32_t> open(static_cast<size_t>(slots), 0);
  std::vector<int32_t> stars(static_cast<size_t>(slots), 0);
  // With no levels there are no slots, and writing element 0 would be out of bounds.
  if (!open.empty()) open[0] = 1;
  record.levelOpen = MakeIntArray(std::move(open));
  record.totalStars = MakeIntArray(std::move(stars));
}

}  // namespace railslide
