// The move of a save to the current order of the levels.
#include "progress/level_order.h"

#include <vector>

#include "board/level.h"
#include "engine/core/data_folder.h"
#include "engine/core/file_writer.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/framework/settings.h"
#include "progress/save_file.h"

namespace railslide {

namespace {

// Where each of the database's levels stood under order 1, or -1 for a level new since.
std::vector<int32_t> FormerPlaces(const LevelsDatabase& database) {
  std::vector<int32_t> former;
  for (int32_t i = 0; i < database.LevelsCount(); ++i) {
    const int32_t id = database.levels[static_cast<size_t>(i)].id;
    former.push_back(id > 0 ? id - 1 : i);
  }
  return former;
}

IntArray Moved(const IntArray& array, const std::vector<int32_t>& former) {
  if (!array) return array;
  std::vector<int32_t> moved = *array;
  const auto count = static_cast<int32_t>(former.size());
  if (static_cast<int32_t>(moved.size()) < count && static_cast<int32_t>(moved.size()) > 0)
    moved.resize(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(moved.size()); ++i)
    moved[static_cast<size_t>(i)] = ReadAt(array, former[static_cast<size_t>(i)]);
  return MakeIntArray(std::move(moved));
}

int32_t NewPlace(int32_t index, const std::vector<int32_t>& former) {
  for (size_t i = 0; i < former.size(); ++i) {
    if (former[i] == index) return static_cast<int32_t>(i);
  }
  return index;
}

}  // namespace

int32_t MoveToOrder(Save& save, int32_t& currentLevel, const LevelsDatabase& database) {
  const std::vector<int32_t> former = FormerPlaces(database);
  int32_t changed = 0;
  for (size_t i = 0; i < former.size(); ++i) changed += former[i] != static_cast<int32_t>(i);
  // The file may share one array between members; moving it once keeps them shared.
  const bool shared = save.totalStars && save.totalStars == save.levelOpen;
  save.totalStars = Moved(save.totalStars, former);
  save.levelOpen = shared ? save.totalStars : Moved(save.levelOpen, former);
  if (!shared && save.totalStars) {
    for (size_t i = 0; i + 1 < former.size() && i < save.totalStars->size(); ++i) {
      if ((*save.totalStars)[i] > 0) WriteAt(save.levelOpen, static_cast<int64_t>(i) + 1, 1);
    }
  }
  save.levelIndex = NewPlace(save.levelIndex, former);
  currentLevel = NewPlace(currentLevel, former);
  return changed;
}

void CarryOverLevelOrder(const std::string& savePath, Save& save, const LevelsDatabase* database) {
  if (!database || database->LevelsCount() == 0) return;
  const int32_t saved = engine::Preferences::GetInt(kLevelOrderKey, 1);
  if (saved >= database->order) return;
  const std::string kept = savePath + ".order" + std::to_string(saved);
  const std::string order =
      "Level order " + std::to_string(saved) + " to " + std::to_string(database->order) + ": ";
  if (!engine::DataFolder::WritesAllowed()) {
    // Another running copy owns the folder; it moves the file. This run plays the moved record.
    int32_t current = engine::Settings::GetInt(engine::SettingKey::CurrentLevel);
    MoveToOrder(save, current, *database);
    return;
  }
  engine::FileWriter::WaitUntilWritten();
  std::string error;
  const auto now = engine::ReadFileBytes(savePath, &error, kMaxSaveFileBytes);
  if (engine::FileExists(kept)) {
    const auto before = engine::ReadFileBytes(kept, &error, kMaxSaveFileBytes);
    if (before && now && *before != *now) {
      engine::Log::Warning(order + "the save already follows the new order (" + kept +
                           " holds it as it was); only the preference is written again");
      engine::Preferences::SetInt(kLevelOrderKey, database->order);
      return;
    }
  } else if (now) {
    const engine::FileResult copy = engine::WriteFileAtomic(kept, *now);
    if (!copy.ok) engine::Log::Error(order + "cannot keep the save as it was: " + copy.error);
  }
  int32_t current = engine::Settings::GetInt(engine::SettingKey::CurrentLevel);
  const int32_t moved = MoveToOrder(save, current, *database);
  engine::Settings::SetInt(engine::SettingKey::CurrentLevel, current);
  const engine::FileResult written = WriteSaveFile(savePath, save);
  if (!written.ok) {
    // The preference stays old, so the next start moves the kept copy again.
    engine::Log::Error(order + "cannot write the save: " + written.error);
    return;
  }
  engine::Preferences::SetInt(kLevelOrderKey, database->order);
  engine::Log::Info(order + "the stars and unlock marks of " + std::to_string(moved) +
                    " levels moved with them to their new places; the save as it was is kept as " +
                    kept);
}

void OpenFirstAddedLevel(const IntArray& stars, IntArray& open, const LevelsDatabase* database) {
  if (!database || !open || open->empty()) return;
  const auto known = static_cast<int64_t>(open->size());
  if (known >= database->LevelsCount() || ReadAt(stars, known - 1) <= 0) return;
  WriteAt(open, known, 1);
}

void NoteLevelOrder(const LevelsDatabase* database) {
  if (database && database->LevelsCount() > 0)
    engine::Preferences::SetInt(kLevelOrderKey, database->order);
}

}  // namespace railslide
