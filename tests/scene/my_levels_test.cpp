// "My levels" across runs: a made level is kept, renamed and deleted; a damaged file loses nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "board/level_code.h"
#include "content/content.h"
#include "engine/core/files.h"
#include "engine/core/preferences.h"
#include "flow/my_levels.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using ::testing::HasSubstr;

// Checks the store of made levels through the file it keeps in the test's data folder. One test
// adds levels, then restarts the game to prove that additions, a rename and a deletion were
// written to disk. The other writes a partly damaged file itself and checks what loading saves and
// reports.
class MyLevelsTest : public testing::GameFixture {
 protected:
  // A new run of the game on the same data folder: nothing is carried over in memory.
  void Restart() {
    // Repeats the fixture's start by hand, because SetUp would empty the data folder and the saved
    // levels with it.
    engine.Shutdown();
    engine::Preferences::Reload();
    ASSERT_TRUE(LoadGameContent({.synthesiseMusic = false}).ok);
    RegisterGameScenes(engine);
    StartGame(0);
  }
};

TEST_F(MyLevelsTest, AMadeLevelSurvivesARestartAndCanBeRenamedAndDeleted) {
  StartGame(0);
  const Level first = GameLevels().GetLevel(0);  // copies: a restart reloads the content
  const Level second = GameLevels().GetLevel(3);
  // An empty string means success; otherwise the text says why the call was refused.
  ASSERT_EQ(MyLevels::Add("Loop", first), "");
  ASSERT_EQ(MyLevels::Add("Zigzag", second), "");
  Level broken = first;
  broken.maxMoves = 1;  // under any optimum of a shipped level
  EXPECT_THAT(MyLevels::Add("Broken", broken), HasSubstr("maxMoves 1"));

  Restart();
  MyLevelsLoad kept = MyLevels::Load();
  EXPECT_EQ(kept.error, "");
  // Two entries, not three: the refused level was not stored.
  ASSERT_EQ(kept.levels.size(), 2u);
  EXPECT_EQ(kept.levels[0].name, "Loop");
  EXPECT_EQ(kept.levels[0].code, EncodeLevel(first).code);
  EXPECT_EQ(kept.levels[1].code, EncodeLevel(second).code);

  EXPECT_EQ(MyLevels::Rename(1, "Zigzag II"), "");
  EXPECT_EQ(MyLevels::Delete(0), "");
  // Indices count from 0 but messages count from 1, so index 5 is reported as level 6.
  EXPECT_THAT(MyLevels::Delete(5), HasSubstr("no level 6"));
  EXPECT_THAT(MyLevels::Rename(0, ""), HasSubstr("needs a name"));
  Restart();
  kept = MyLevels::Load();
  ASSERT_EQ(kept.levels.size(), 1u);
  // Deleting index 0 moved the renamed level down to it, and the refused empty name left it
  // unchanged.
  EXPECT_EQ(kept.levels[0].name, "Zigzag II");
}

TEST_F(MyLevelsTest, ADamagedEntryIsNamedTheFileKeptAndTheOthersStillLoad) {
  StartGame(0);
  const std::string good = *EncodeLevel(GameLevels().GetLevel(0)).code;
  // Three entries: a whole one, one whose code lacks its last two characters, and one with a
  // number for a name and no code.
  const std::string text = R"({"version": 1, "levels": [{"name": "Mine", "code": ")" + good +
                           R"("}, {"name": "Typo", "code": ")" + good.substr(0, good.size() - 2) +
                           R"("}, {"name": 7}]})";
  ASSERT_TRUE(engine::WriteFileAtomic(MyLevels::Path(), text).ok);
  const MyLevelsLoad kept = MyLevels::Load();
  ASSERT_EQ(kept.levels.size(), 1u);
  EXPECT_EQ(kept.levels[0].name, "Mine");
  EXPECT_THAT(kept.error,
              HasSubstr("level 2 (\"Typo\"): level code refused: the code is cut short"));
  // Both faults appear in the same error text, so loading goes on past the first bad entry.
  EXPECT_THAT(kept.error, HasSubstr("level 3 needs a \"name\" and a \"code\""));
  std::string error;
  const auto copy = engine::ReadFileBytes(MyLevels::Path() + ".damaged", &error);
  ASSERT_TRUE(copy) << error;
  // The copy must match the damaged file byte for byte, so that nothing in it is lost.
  EXPECT_EQ(std::string(copy->begin(), copy->end()), text);
}

}  // namespace
}  // namespace railslide
