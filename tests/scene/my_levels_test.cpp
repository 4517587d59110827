// "My levels" across runs: a made level is kept, renamed and deleted; a damaged file loses nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "board/level_code.h"
#include "content/content.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "flow/code_play.h"
#include "flow/my_levels.h"
#include "progress/save_notices.h"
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

// The damaged file is kept aside whole and the entries that read are written back at once, so the
// next start finds them in place; the player is told.
TEST_F(MyLevelsTest, ADamagedFileIsRewrittenWithTheEntriesThatReadAndThePlayerIsTold) {
  StartGame(0);
  SaveNotices::Reset();
  const std::string good = *EncodeLevel(GameLevels().GetLevel(0)).code;
  ASSERT_TRUE(engine::WriteFileAtomic(MyLevels::Path(),
                                      R"({"version": 1, "levels": [{"name": "Mine", "code": ")" +
                                          good + R"("}, {"name": 7}]})")
                  .ok);
  EXPECT_EQ(MyLevels::Load().levels.size(), 1u);
  const MyLevelsLoad again = MyLevels::Load();
  EXPECT_EQ(again.error, "");
  ASSERT_EQ(again.levels.size(), 1u);
  EXPECT_EQ(again.levels[0].name, "Mine");
  const std::optional<SaveNotice> notice = SaveNotices::Take();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->msgid, kDamagedFileNotice);
  EXPECT_EQ(notice->argument, "my-levels.json");
}

// One bad rating costs only itself: the others still count, each bad one is named, and the file
// is kept aside and written back with the good ones.
TEST_F(MyLevelsTest, AStarsFileWithBadEntriesKeepsTheOthersAndNamesEachBadOne) {
  std::filesystem::create_directories(dir);
  const std::string text =
      R"({"version": 1, "stars": {"AAAA": 3, "BBBB": 7, "CCCC": 2, "DDDD": "x"}})";
  ASSERT_TRUE(engine::WriteFileAtomic(CodePlay::StarsPath(), text).ok);
  engine::LogCapture log;
  EXPECT_EQ(CodePlay::BestStars("AAAA"), 3);
  EXPECT_EQ(CodePlay::BestStars("CCCC"), 2);
  EXPECT_EQ(CodePlay::BestStars("BBBB"), 0);
  ASSERT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  const std::string& line = log.Entries()[0].text;
  EXPECT_THAT(line, HasSubstr("\"BBBB\""));
  EXPECT_THAT(line, HasSubstr("\"DDDD\""));
  EXPECT_THAT(line, ::testing::Not(HasSubstr("start again")));
  std::string error;
  const auto kept = engine::ReadFileBytes(CodePlay::StarsPath() + ".damaged", &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(std::string(kept->begin(), kept->end()), text);
  const auto now = engine::ReadFileBytes(CodePlay::StarsPath(), &error);
  ASSERT_TRUE(now) << error;
  EXPECT_EQ(nlohmann::json::parse(now->begin(), now->end()).at("stars"),
            nlohmann::json::parse(R"({"AAAA": 3, "CCCC": 2})"));
}

// A folder or a pipe where either file belongs is never read as an empty list without a word: the
// log names it, the player is told, and nothing is written over it.
TEST_F(MyLevelsTest, WhatIsNotAFileAtEitherNameIsReported) {
  const struct {
    const char* name;
    bool pipe;
    const char* logged;
  } cases[] = {
      {"my-levels.json", false, "is a folder"},
      {"my-levels.json", true, "not a regular file"},
      {"code-stars.json", false, "is a folder"},
      {"code-stars.json", true, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.pipe ? " pipe" : " folder"));
    const std::string path = (dir / c.name).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.pipe)
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    else
      std::filesystem::create_directories(path + "/inside");
    SaveNotices::Reset();
    engine::LogCapture log;
    if (std::string(c.name) == "my-levels.json") {
      const MyLevelsLoad load = MyLevels::Load();
      EXPECT_TRUE(load.levels.empty());
      EXPECT_THAT(load.error, HasSubstr(c.logged));
    } else {
      EXPECT_EQ(CodePlay::BestStars("AAAA"), 0);
      EXPECT_NE(CodePlay::RecordStars("AAAA", 3), "");
    }
    ASSERT_FALSE(log.Entries().empty()) << "nothing logged";
    EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Error);
    EXPECT_THAT(log.Entries()[0].text, HasSubstr(c.logged));
    const std::optional<SaveNotice> notice = SaveNotices::Take();
    ASSERT_TRUE(notice) << "the player is not told";
    EXPECT_EQ(notice->msgid, kNotAFileNotice);
    EXPECT_EQ(notice->argument, c.name);
    EXPECT_EQ(std::filesystem::is_fifo(path), c.pipe);
    EXPECT_EQ(std::filesystem::is_directory(path + "/inside"), !c.pipe);
  }
}

}  // namespace
}  // namespace railslide
