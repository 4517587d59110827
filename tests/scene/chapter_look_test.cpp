// Each chapter's surroundings on the real game scene: the sky, the land and the light follow the
// level's chapter, and the board's own colours stay the player's palette.
#include "content/chapter_look.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "board/scene/level_controller.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "flow/scene_progress.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

class ChapterLookTest : public testing::GameFixture {};

TEST_F(ChapterLookTest, EveryChapterHasItsOwnSkyLandAndLight) {
  std::set<std::tuple<float, float, float>> skies;
  for (int32_t chapter = 1; chapter <= 6; ++chapter) {
    const int32_t level = (chapter - 1) * 20 + (chapter == 1 ? 0 : 7);
    StartGame(level);
    run.Steps(2);
    ASSERT_EQ(FindInScene<LevelController>()->currentLevel, &GameLevels().GetLevel(level));
    const ChapterLook& look = LookOfChapter(chapter);
    auto* camera = engine.ActiveScene().Find("Camera")->GetComponent<engine::Camera>();
    auto* sun = engine.ActiveScene().Find("Sun")->GetComponent<engine::Light>();
    EXPECT_EQ(camera->backgroundColor, look.sky) << look.name;
    EXPECT_EQ(sun->color, look.sun) << look.name;
    auto* surroundings =
        engine.ActiveScene().Find("Surroundings")->GetComponent<ChapterSurroundings>();
    ASSERT_TRUE(surroundings->land);
    EXPECT_EQ(surroundings->land->color, look.land) << look.name;
    EXPECT_EQ(surroundings->Chapter(), chapter);
    skies.insert({look.sky.r, look.sky.g, look.sky.b});
  }
  EXPECT_EQ(skies.size(), 6u);
}

}  // namespace
}  // namespace railslide
