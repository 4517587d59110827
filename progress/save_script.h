// The save component: loads the save file into the scene's progress record and writes it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "progress/level_data.h"

namespace railslide {

// The save component starts before everything that reads the progress record (the vehicle
// spawner, the game flow, the level selector), which run at higher orders.
inline constexpr int kSaveScriptExecutionOrder = -100;

// Appended to the name of a save file that could not be read, kept for recovery by hand; further
// different unreadable files get ".corrupt.1", ".corrupt.2" and so on.
inline constexpr const char* kCorruptSaveSuffix = ".corrupt";

// Beside the save file: where a run's progress goes while the save file can be neither read nor
// moved aside, and what the next start reads while that lasts.
inline constexpr const char* kRecoveredSaveFileName = "/gameData-recovered.sv";
std::string RecoveredSavePath(const std::string& savePath);

class SaveScript : public engine::Component {
 public:
  engine::Handle<LevelData> levelData;  // authored
  std::string savePath;                 // set when the component starts

  // Copies the record into a Save (arrays shared, not copied), stores the equipped vehicle under
  // the "selectedTrain" preference, then queues the save file's atomic replacement with the file
  // writer. A failed write is logged as an error and shown to the player once, at the end of a
  // frame; every later save tries again.
  void SaveData();

  // No file: logs "No existing save." and writes the record's current values as the new file.
  // A readable Save: the record takes its six values and copies of its arrays (whatever their
  // lengths), stars and unlock marks brought into range. Anything else: logged as an error, the
  // record keeps its values, the file is moved aside unread (copied where the folder refuses a
  // rename) and the player is told; when it can be kept neither way, savePath moves to the
  // recovered file.
  void LoadData();

  // Saves through every started save component and waits until it is on disk (the window is
  // closing).
  static void SaveAllLive();

  void OnStart() override;
  void OnDestroy() override;
  int ExecutionOrder() const override { return kSaveScriptExecutionOrder; }

 private:
  std::string unreadablePath_;  // the save file savePath was moved away from, if any
  std::vector<uint8_t> bytes_;  // the last save encoded, its storage kept for the next
};

}  // namespace railslide
