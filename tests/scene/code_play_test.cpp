// A level played from a code on the real game scene: rated as any other, its stars kept in their
// own file, the campaign's save and position untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/level_code.h"
#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "content/content.h"
#include "engine/core/files.h"
#include "engine/framework/settings.h"
#include "flow/code_play.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "progress/level_data.h"
#include "progress/save_file.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::Key;

// A shared link is the page's address with the code as its only query; pasted back, the code
// comes out of it.
TEST(CodeLink, ReplacesTheQueryAndPastesBackAsTheCode) {
  const struct {
    const char* page;
    const char* link;
  } links[] = {
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/?code=BAB"},
      {"https://example.org/play/index.html?seed=5&code=OLD#top",
       "https://example.org/play/index.html?code=BAB"},
      {"http://host/railslide/#menu", "http://host/railslide/?code=BAB"},
  };
  for (const auto& c : links) {
    EXPECT_EQ(CodeLink(c.page, "BAB"), c.link) << c.page;
    EXPECT_EQ(CodeInPastedText(CodeLink(c.page, "BAB")), "BAB") << c.page;
  }
  const struct {
    const char* pasted;
    const char* code;
  } pasted[] = {
      {"BIhEUB2x", "BIhEUB2x"},  // a bare code
      {"http://h/?seed=1&code=BIhE&dt=2", "BIhE"},
      {"http://h/?code=BIhE#x", "BIhE"},
      {"http://h/?seed=1#code=BIhE", "http://h/?seed=1#code=BIhE"},  // not in the query
      {"http://h/?mycode=BIhE", "http://h/?mycode=BIhE"},            // refused later, as typed
  };
  for (const auto& c : pasted) EXPECT_EQ(CodeInPastedText(c.pasted), c.code) << c.pasted;
}

class CodePlayTest : public testing::GameFixture {
 protected:
  void TearDown() override {
    CodePlay::Close();
    GameFixture::TearDown();
  }
  LevelController& Board() { return *FindInScene<LevelController>(); }
  void Play(GridPos d) {
    run.PressKey(d == GridPos::Right()  ? Key::Right
                 : d == GridPos::Left() ? Key::Left
                 : d == GridPos::Up()   ? Key::Up
                                        : Key::Down);
    run.Steps(2);
    run.RunUntil([&] { return Board().AtRest() || FindInScene<MovesCounter>()->ShowUI(); }, 60);
    run.Step();
  }
  std::vector<uint8_t> SaveBytes() {
    std::string error;
    auto bytes = engine::ReadFileBytes(dir.string() + kSaveFileName, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(std::vector<uint8_t>{});
  }
};

TEST_F(CodePlayTest, WinningACodeKeepsItsStarsApartAndLeavesTheCampaignAsItWas) {
  StartGame(2);  // the campaign has a position and a save on disk
  ASSERT_TRUE(engine.LoadSceneNow(0));
  run.Steps(2);
  const std::vector<uint8_t> save = SaveBytes();
  ASSERT_FALSE(save.empty());

  const std::string code = *EncodeLevel(GameLevels().GetLevel(6)).code;
  ASSERT_EQ(CodePlay::Open(code), "");
  EXPECT_EQ(CodePlay::BestStars(code), 0);
  ASSERT_TRUE(engine.LoadSceneNow("Main"));
  run.Step();
  ASSERT_EQ(Board().currentLevel, CodePlay::CurrentLevel());
  const SolveResult solved = Solve(*Board().Model());
  ASSERT_EQ(solved.status, SolveStatus::Solved) << solved.message;
  for (const GridPos m : solved.moves) Play(m);
  ASSERT_TRUE(FindInScene<MovesCounter>()->ShowUI());
  EXPECT_EQ(FindInScene<MovesCounter>()->stars, 3);
  // Past the closing and the automatic restart, which plays the code's level again.
  run.Steps(30 * 6);
  EXPECT_EQ(Board().currentLevel, CodePlay::CurrentLevel());

  EXPECT_EQ(CodePlay::BestStars(code), 3);
  EXPECT_TRUE(engine::FileExists(CodePlay::StarsPath()));
  EXPECT_EQ(SaveBytes(), save);
  EXPECT_EQ(engine::Settings::GetInt(engine::SettingKey::CurrentLevel), 2);

  // A worse win later keeps the best rating.
  EXPECT_EQ(CodePlay::RecordStars(code, 1), "");
  EXPECT_EQ(CodePlay::BestStars(code), 3);
}

TEST_F(CodePlayTest, ADamagedStarsFileIsKeptAsideAndAWinIsStillStored) {
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(
      engine::WriteFileAtomic(CodePlay::StarsPath(), std::string("{\"version\": 1, \"stars\": ["))
          .ok);
  EXPECT_EQ(CodePlay::BestStars("BAAA"), 0);
  EXPECT_TRUE(engine::FileExists(CodePlay::StarsPath() + ".damaged"));
  EXPECT_EQ(CodePlay::RecordStars("BAAA", 2), "");
  EXPECT_EQ(CodePlay::BestStars("BAAA"), 2);
}

}  // namespace
}  // namespace railslide
