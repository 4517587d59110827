// The real game in a window at rest: once nothing moves, paced frames step the game but are not
// drawn, and the first change on screen is drawn again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "content/content.h"
#include "content/teaching.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/file_writer.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/text.h"
#include "progress/save_file.h"

#include "program.h"

namespace railslide::testing {
namespace {

class IdleFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (scripts/test.sh runs these under Xvfb)";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::DataFolder::SetOverride(tmp.Path());
    engine::Preferences::Reload();
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    engine::Random::Seed(5);
    ASSERT_TRUE(LoadGameContent({.synthesiseMusic = false}).ok);
    engine::sdl::SdlOptions options;  // paced, as a player runs it
    options.fixedDt = 1.0 / 30.0;
    std::string error;
    ASSERT_TRUE(platform.Open(options, error)) << error;
    RegisterGameScenes(engine);
  }
  void TearDown() override { engine.Shutdown(); }

  // Steps until `frames` frames in a row were left undrawn; false if the screen never settles.
  bool Settle(int frames) {
    for (int i = 0, still = 0; i < 600; ++i) {
      const int64_t before = platform.FramesDrawn();
      platform.Frame(1.0 / 30.0);
      still = platform.FramesDrawn() == before ? still + 1 : 0;
      if (still >= frames) return true;
    }
    return false;
  }

  TempFolder tmp;
  engine::Engine engine;
  engine::sdl::SdlPlatform platform{engine};
};

// A new player's first save waits for the first frame, then reaches the disk while the game runs
// on: it is not left for the run's end, when a crash would lose it.
TEST_F(IdleFrames, ANewPlayersFirstSaveIsWrittenWhileTheGameRuns) {
  ASSERT_TRUE(engine.LoadSceneNow(FirstSceneName()));
  const std::string save = tmp.File("gameData.sv");
  EXPECT_TRUE(WaitUntil([&] {
    platform.Frame(1.0 / 30.0);
    return std::filesystem::exists(save);
  })) << "the first save never reached the disk while the game ran";
  EXPECT_GE(platform.FramesDrawn(), 1);
  engine::FileWriter::WaitUntilWritten();
  const SaveFileResult read = ReadSaveFile(save);
  ASSERT_EQ(read.status, SaveFileResult::Status::Loaded) << read.error;
  EXPECT_EQ(read.save->levelIndex, 0);
  EXPECT_EQ(read.save->sMoney, 0);
}

TEST_F(IdleFrames, MenuAtRestIsNotRedrawnUntilSomethingChanges) {
  ASSERT_TRUE(engine.LoadSceneNow(FirstSceneName()));
  ASSERT_TRUE(Settle(60)) << "the menu kept changing for 20 s with no input";
  engine::Node* title = engine.ActiveScene().Find("Title");
  ASSERT_NE(title, nullptr);
  engine::Text* label = title->GetComponent<engine::Text>();
  ASSERT_NE(label, nullptr);
  const int64_t before = platform.FramesDrawn();
  label->text = "Railslide!";
  platform.Frame(1.0 / 30.0);
  EXPECT_EQ(platform.FramesDrawn(), before + 1) << "a changed label must be drawn";
  platform.Frame(1.0 / 30.0);
  EXPECT_EQ(platform.FramesDrawn(), before + 1) << "and only once";
  engine::Camera* camera = engine.Render().MainCamera();
  ASSERT_NE(camera, nullptr);
  camera->node().SetPosition(camera->node().Position() + engine::Vec3(0, 0.01f, 0));
  platform.Frame(1.0 / 30.0);
  EXPECT_EQ(platform.FramesDrawn(), before + 2) << "a moved camera must be drawn";
}

// The rider stops at the start with its trail's last point left behind, ageing but not drawn.
// A player past level 1's showing of the swipe, which moves until the first move.
TEST_F(IdleFrames, BoardWaitingForAMoveIsNotRedrawn) {
  engine::Preferences::SetInt(kSwipeTaughtKey, 1);
  ASSERT_TRUE(engine.LoadSceneNow("Main"));
  EXPECT_TRUE(Settle(60)) << "the board kept changing for 20 s with no input";
}

}  // namespace
}  // namespace railslide::testing
