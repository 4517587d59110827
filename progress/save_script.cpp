// Save and load of the progress record through the save file and the preference store.
#include "progress/save_script.h"

#include <optional>
#include <string>
#include <vector>

#include "board/level.h"
#include "engine/core/data_folder.h"
#include "engine/core/file_writer.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "progress/level_order.h"
#include "progress/preference_keys.h"
#include "progress/save_file.h"
#include "progress/save_notices.h"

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

// A file can share one array between members; the record must not, or stars written for a level
// would land in the unlock marks or the vehicles.
IntArray Copy(const IntArray& array) {
  return array ? MakeIntArray(*array) : nullptr;
}

// Brings every entry outside [low, high] to the nearer end, or to `outside` when given; returns
// how many were changed.
int Clamp(const IntArray& array, int32_t low, int32_t high,
          std::optional<int32_t> outside = std::nullopt) {
  int changed = 0;
  if (!array) return 0;
  for (int32_t& v : *array) {
    if (v < low || v > high) {
      v = outside ? *outside : (v < low ? low : high);
      ++changed;
    }
  }
  return changed;
}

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

void Apply(const Save& save, LevelData& data) {
  data.money = save.sMoney;
  data.trainsList = Copy(save.sTrains);
  data.selectedTrain = save.sTrain;
  data.selectedLevel = ClampedLevelIndex(save.levelIndex, data.LevelsDatabaseRef);
  data.totalStars = Copy(save.totalStars);
  data.levelOpen = Copy(save.levelOpen);
  const int stars = Clamp(data.totalStars, 0, 3);
  // Only 1 ever meant open: any other mark stays locked.
  const int marks = Clamp(data.levelOpen, 0, 1, 0);
  if (stars || marks)
    engine::Log::Warning("Save file: brought " + std::to_string(stars) + " stars (0 to 3) and " +
                         std::to_string(marks) + " unlock marks (0 or 1) into range");
  OpenFirstAddedLevel(data.totalStars, data.levelOpen, data.LevelsDatabaseRef);
}

void ReportFailedSave(const std::string& error) {
  engine::Log::Error("Cannot write the save file: " + error);
  SaveNotices::Post(kSaveFailedNotice);
}

// The started components, for the save when the window closes.
std::vector<SaveScript*>& LiveScripts() {
  static std::vector<SaveScript*> live;
  return live;
}

}  // namespace

std::string RecoveredSavePath(const std::string& savePath) {
  const auto slash = savePath.rfind('/');
  return (slash == std::string::npos ? std::string(".") : savePath.substr(0, slash)) +
         kRecoveredSaveFileName;
}

void SaveScript::OnStart() {
  savePath = engine::DataFolder::Path() + kSaveFileName;
  LiveScripts().push_back(this);
  LoadData();
}

void SaveScript::OnDestroy() {
  std::erase(LiveScripts(), this);
}

void SaveScript::SaveAllLive() {
  for (SaveScript* script : LiveScripts()) script->SaveData();
  engine::FileWriter::Flush();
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

  // Another running copy owns the folder; it was told once already.
  if (!engine::DataFolder::WritesAllowed()) return;
  const engine::FileResult encoded = EncodeSaveFile(savePath, save, bytes_);
  if (!encoded.ok) {
    ReportFailedSave(encoded.error);
    return;
  }
  engine::FileWriter::Queue(savePath, bytes_, ReportFailedSave);
}

void SaveScript::LoadData() {
  LevelData* data = Ready(*this, "LoadData");
  if (!data) return;
  // Every load asks the save file itself first: it may be readable again.
  if (!unreadablePath_.empty()) savePath = unreadablePath_;
  SaveFileResult read = ReadSaveFile(savePath);
  switch (read.status) {
    case SaveFileResult::Status::Missing:
      engine::Log::Info("No existing save.");
      NoteLevelOrder(data->LevelsDatabaseRef);
      SaveData();
      return;
    case SaveFileResult::Status::Unreadable: {
      const std::string recovered = RecoveredSavePath(savePath);
      if (savePath == recovered) {
        engine::Log::Error("Cannot read the save file: " + read.error +
                           "; progress left as it was");
        return;
      }
      // A second running copy writes nothing, so the file stays for the copy that holds it.
      if (!engine::DataFolder::WritesAllowed()) {
        engine::Log::Error("Cannot read the save file: " + read.error +
                           "; left as it is for the copy of the game that holds the folder");
        return;
      }
      // The next save would replace the only copy of the player's progress; keep it first, by
      // a rename that never reads it.
      const engine::KeptCopy kept =
          engine::MoveAside(savePath, kCorruptSaveSuffix, kMaxCorruptCopies);
      if (kept.ok) {
        engine::Log::Error("Cannot read the save file: " + read.error + "; " +
                           (kept.moved ? "it is kept as " : "a copy of it is kept as ") +
                           kept.path + "; the next save writes this run's progress in its place");
        SaveNotices::Post(kUnreadableSaveNotice, kept.path.substr(kept.path.rfind('/') + 1));
      } else {
        // Without a copy the file is never replaced: this run's progress goes beside it.
        engine::Log::Error("Cannot read the save file: " + read.error +
                           "; could not keep a copy: " + kept.error + "; progress now goes to " +
                           recovered);
        unreadablePath_ = savePath;
        savePath = recovered;
        SaveNotices::Post(kRecoveredNotice, recovered.substr(recovered.rfind('/') + 1));
      }
      // An earlier run that could not keep the file left its progress there.
      const SaveFileResult earlier = ReadSaveFile(recovered);
      if (earlier.status == SaveFileResult::Status::Loaded) {
        engine::Log::Info("Progress read from " + recovered);
        Save save = *earlier.save;
        CarryOverLevelOrder(recovered, save, data->LevelsDatabaseRef);
        Apply(save, *data);
      }
      return;
    }
    case SaveFileResult::Status::Loaded:
      break;
  }
  CarryOverLevelOrder(savePath, *read.save, data->LevelsDatabaseRef);
  Apply(*read.save, *data);
}

}  // namespace railslide
