// Save and load of the progress record through the save file and the preference store.
#include "progress/save_script.h"

#include <string>

#include "board/level.h"
#include "engine/core/data_folder.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "progress/preference_keys.h"
#include "progress/save_file.h"

namespace railslide {
namespace {

constexpr int kMaxCorruptCopies = 10;

// Both operations need a record and a path; without them there is nothing sound to do.
LevelData* Ready(const SaveScript& script, const char* operation) {
  LevelData* data = script.levelData.Get();
  if (!data) {
    engine::Log::Error(std::string("SaveScript.") + operation + ": no progress record");
    return nullptr;
  }
  if (script.savePath.empty()) {
    engine::Log::Error(std::string("SaveScript.") + operation + ": the save path is not set yet");
    return nullptr;
  }
  return data;
}

// Copies the unreadable file aside unless the same bytes are kept already, so loading it again
// adds no copy, while a different unreadable file does not lose out to an older kept one.
// Returns a sentence for the log.
std::string KeepUnreadableCopy(const std::string& path) {
  std::string error;
  const auto bytes = engine::ReadFileBytes(path, &error);
  if (!bytes) return "could not keep a copy: " + error;
  for (int n = 0; n < kMaxCorruptCopies; ++n) {
    const std::string suffix = std::string(kCorruptSaveSuffix) + (n ? "." + std::to_string(n) : "");
    const std::string target = path + suffix;
    if (engine::FileExists(target)) {
      const auto kept = engine::ReadFileBytes(target, &error);
      if (kept && *kept == *bytes) return "the file is kept as " + target;
      continue;
    }
    const engine::FileResult copied = engine::KeepAside(path, suffix);
    return copied.ok ? "the file is kept as " + target : "could not keep a copy: " + copied.error;
  }
  return "could not keep a copy: " + std::to_string(kMaxCorruptCopies) + " earlier copies are kept already";
}

}  // namespace

void SaveScript::OnStart() {
  savePath = engine::DataFolder::Path() + kSaveFileName;
  LoadData();
}

void SaveScript::SaveData() {
  LevelData* data = Ready(*this, "SaveData");
  if (!data) return;
  Save save;
  save.sMoney = data->money;
  save.sTrains = data->trainsList;
  save.sTrain = data->selectedTrain;
  save.levelIndex = data->selectedLevel;
  save.totalStars = data->totalStars;
  save.levelOpen = data->levelOpen;

  engine::Preferences::SetInt(kSelectedTrainKey, save.sTrain);

  const engine::FileResult written = WriteSaveFile(savePath, save);
  if (!written.ok) engine::Log::Error("Cannot write the save file: " + written.error);
}

namespace {

// Progress is written under the stored index: one past the last level would grow the arrays and
// name a level that does not exist. Without a database there is nothing to hold it against.
int32_t ClampedLevelIndex(int32_t stored, const LevelsDatabase* db) {
  const int32_t count = db ? db->LevelsCount() : 0;
  if (count <= 0 || (stored >= 0 && stored < count)) return stored;
  const int32_t played = stored < 0 ? 0 : count - 1;
  engine::Log::Warning("The save's level index " + std::to_string(stored) +
                       (stored < 0 ? " is before the first level" : " is past the last level") +
                       "; level " + std::to_string(played + 1) + " is played instead");
  return played;
}

}  // namespace

void SaveScript::LoadData() {
  LevelData* data = Ready(*this, "LoadData");
  if (!data) return;
  SaveFileResult read = ReadSaveFile(savePath);
  switch (read.status) {
    case SaveFileResult::Status::Missing:
      engine::Log::Info("No existing save.");
      SaveData();
      return;
    case SaveFileResult::Status::Unreadable: {
      // The next save would replace the only copy of the player's progress; keep it first.
      engine::Log::Error("Cannot read the save file: " + read.error + "; progress left as it was; " +
                         KeepUnreadableCopy(savePath));
      return;
    }
    case SaveFileResult::Status::Loaded:
      break;
  }
  Save& save = *read.save;
  data->money = save.sMoney;
  data->trainsList = save.sTrains;
  data->selectedTrain = save.sTrain;
  data->selectedLevel = ClampedLevelIndex(save.levelIndex, data->LevelsDatabaseRef);
  data->totalStars = save.totalStars;
  data->levelOpen = save.levelOpen;
}

}  // namespace railslide
