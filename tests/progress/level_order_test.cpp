// A save made under the first order of the levels, loaded by the game once they are reordered:
// every star stays with the level that earned it, once, whatever is lost on the way.
#include "progress/level_order.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "board/level.h"
#include "board/level_file.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/framework/settings.h"
#include "progress/save_file.h"
#include "progress/save_script.h"
#include "tests/support/save_folder_fixture.h"

namespace railslide {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::SettingKey;

class LevelOrderTest : public testing::SaveFolderFixture {
 protected:
  struct Record {
    int32_t selectedLevel = 0;
    IntArray totalStars;
    IntArray levelOpen;
    int32_t order = 0;         // the preference, as the run left it
    int32_t currentLevel = 0;  // the CurrentLevel setting, as the run left it
    int32_t GetStars(int32_t i) const { return ReadAt(totalStars, i); }
    int32_t GetLevelOpen(int32_t i) const { return ReadAt(levelOpen, i); }
  };

  // The save component as the scenes build it, over `database`; the record as it loaded.
  // The preferences live as long as the engine, so they are set and read inside its run.
  Record Load(LevelsDatabase& database, int32_t currentLevel = 0, bool losePreference = false) {
    engine::Engine engine;
    engine::Settings::SetInt(SettingKey::CurrentLevel, currentLevel);
    if (losePreference) engine::Preferences::DeleteKey(kLevelOrderKey);
    engine::Node* node = engine.ActiveScene().CreateNode("Progress");
    auto* data = node->AddComponent<LevelData>();
    data->LevelsDatabaseRef = &database;
    auto* script = node->AddComponent<SaveScript>();
    script->levelData = data;
    engine.Step(1.0 / 30);
    return {data->selectedLevel, data->totalStars, data->levelOpen,
            engine::Preferences::GetInt(kLevelOrderKey, 0),
            engine::Settings::GetInt(SettingKey::CurrentLevel)};
  }
};

// Five levels: ids 1 to 5 were the first order; now the second and the fifth have moved.
LevelsDatabase Reordered() {
  LevelsDatabase database;
  database.order = 2;
  for (const int32_t id : {1, 5, 3, 2, 4}) {
    Level level;
    level.id = id;
    database.levels.push_back(level);
  }
  return database;
}

Save OldSave() {
  Save save;
  save.sMoney = 12;
  save.levelIndex = 4;  // the fifth level, now the second
  save.totalStars = MakeIntArray({3, 2, 0, 1, 0});
  save.levelOpen = MakeIntArray({1, 1, 0, 1, 1});
  return save;
}

TEST_F(LevelOrderTest, StarsMoveWithTheirLevelOnceAndTheOldFileIsKept) {
  ASSERT_TRUE(WriteSaveFile(SavePath(), OldSave()).ok);
  const std::vector<uint8_t> before = *engine::ReadFileBytes(SavePath(), nullptr);
  LevelsDatabase database = Reordered();
  {
    engine::LogCapture log;
    const Record loaded = Load(database, 1);
    // New place i holds the level whose id is database[i].id: stars[id - 1] of the old file.
    EXPECT_EQ(*loaded.totalStars, (std::vector<int32_t>{3, 0, 0, 2, 1}));
    // Marks move too; the level after each one with stars opens, as solving it did.
    EXPECT_EQ(*loaded.levelOpen, (std::vector<int32_t>{1, 1, 0, 1, 1}));
    EXPECT_EQ(loaded.selectedLevel, 1);
    EXPECT_EQ(loaded.currentLevel, 3);
    EXPECT_EQ(loaded.order, 2);
    EXPECT_EQ(log.Count(LogLevel::Info,
                        "Level order 1 to 2: the stars and unlock marks of 3 "
                        "levels moved with them to their new places; the save as "
                        "it was is kept as " +
                            SavePath() + ".order1"),
              1);
  }
  EXPECT_EQ(*engine::ReadFileBytes(SavePath() + ".order1", nullptr), before);
  const SaveFileResult file = ReadSaveFile(SavePath());
  ASSERT_EQ(file.status, SaveFileResult::Status::Loaded);
  EXPECT_EQ(*file.save->totalStars, (std::vector<int32_t>{3, 0, 0, 2, 1}));
  EXPECT_EQ(file.save->sMoney, 12);

  // Loaded again, and again with the preference lost: nothing moves twice.
  for (const bool losePreference : {false, true}) {
    engine::LogCapture log;
    const Record again = Load(database, 0, losePreference);
    EXPECT_EQ(*again.totalStars, (std::vector<int32_t>{3, 0, 0, 2, 1})) << losePreference;
    int warned = 0;
    for (const auto& e : log.Entries())
      warned += e.level == LogLevel::Warning &&
                e.text.find("the save already follows the new order") != std::string::npos;
    EXPECT_EQ(warned, losePreference ? 1 : 0);
    EXPECT_EQ(again.order, 2);
  }
}

// Killed after the old file was kept and before the moved one was written: the next start finds
// the save as it was and moves it then.
TEST_F(LevelOrderTest, AStartCutShortMovesTheSaveNextTime) {
  ASSERT_TRUE(WriteSaveFile(SavePath(), OldSave()).ok);
  ASSERT_TRUE(WriteSaveFile(SavePath() + ".order1", OldSave()).ok);
  LevelsDatabase database = Reordered();
  const Record loaded = Load(database);
  EXPECT_EQ(*loaded.totalStars, (std::vector<int32_t>{3, 0, 0, 2, 1}));
  EXPECT_EQ(loaded.order, 2);
}

TEST_F(LevelOrderTest, AFreshStartAndAnUpToDateSaveMoveNothing) {
  LevelsDatabase database = Reordered();
  EXPECT_EQ(Load(database).order, 2);
  ASSERT_TRUE(WriteSaveFile(SavePath(), OldSave()).ok);
  const Record loaded = Load(database);
  EXPECT_EQ(*loaded.totalStars, *OldSave().totalStars);
  EXPECT_FALSE(engine::FileExists(SavePath() + ".order1"));
}

// The shipped file: a save of the first 120 levels with a different record on every level, and
// a game of more levels than the save knows. Of those, the first opens only when the last level
// the save knows was won (winning it opens the next); the others wait to be played to.
TEST_F(LevelOrderTest, ShippedLevelsKeepEveryRecordByIdAndOnlyTheFirstNewLevelMayOpen) {
  auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  ASSERT_TRUE(file.database) << file.error;
  LevelsDatabase& database = *file.database;
  ASSERT_GE(database.order, 2);
  ASSERT_GT(database.LevelsCount(), 121);
  for (const int32_t lastStars : {2, 0}) {
    SCOPED_TRACE(lastStars);
    Save save;
    std::vector<int32_t> stars;
    std::vector<int32_t> open;
    for (int32_t i = 0; i < 120; ++i) {
      stars.push_back(i % 4);
      open.push_back(i < 70 ? 1 : 0);
    }
    // The last of the 120 in play, by its id.
    const auto last = static_cast<size_t>(database.levels[119].id - 1);
    stars[last] = lastStars;
    open[last] = 1;
    save.totalStars = MakeIntArray(stars);
    save.levelOpen = MakeIntArray(open);
    save.levelIndex = 69;
    ASSERT_TRUE(WriteSaveFile(SavePath(), save).ok);
    fs::remove(SavePath() + ".order1");
    const Record loaded = Load(database, 0, true);
    ASSERT_GE(loaded.totalStars->size(), 120u);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < database.LevelsCount(); ++i) {
      const int32_t id = database.levels[static_cast<size_t>(i)].id;
      ids.insert(id);
      const int32_t expected = id <= 120 ? stars[static_cast<size_t>(id - 1)] : 0;
      EXPECT_EQ(loaded.GetStars(i), expected) << "level " << i + 1 << ", id " << id;
      if (id <= 120 && open[static_cast<size_t>(id - 1)]) {
        EXPECT_EQ(loaded.GetLevelOpen(i), 1);
      }
      if (i >= 120) {
        EXPECT_EQ(loaded.GetLevelOpen(i), i == 120 && lastStars > 0 ? 1 : 0) << "level " << i + 1;
      }
    }
    EXPECT_EQ(static_cast<int32_t>(ids.size()), database.LevelsCount());
    EXPECT_EQ(database.levels[static_cast<size_t>(loaded.selectedLevel)].id, 70);
  }
}

}  // namespace
}  // namespace railslide
