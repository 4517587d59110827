// The level editor on the real menu: painted by pointer and by keyboard, refused with the rule,
// made into a proven level, kept in "my levels", copied and test-played.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/generator.h"
#include "board/level_code.h"
#include "board/level_proof.h"
#include "board/scene/level_controller.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
#include "flow/moves_counter.h"
#include "flow/my_levels.h"
#include "flow/scene_progress.h"
#include "menu/level_editor.h"
#include "menu_fixture.h"

namespace railslide {
namespace {

using ::testing::HasSubstr;

class LevelEditorTest : public MenuFixture {
 protected:
  void TearDown() override {
    CodePlay::Close();
    MenuFixture::TearDown();
  }
  LevelEditor& Editor() { return *Find("MenuCanvas/EditorUI")->GetComponent<LevelEditor>(); }
  std::string Result() {
    return Find("MenuCanvas/EditorUI/Result")->GetComponent<engine::Text>()->text;
  }
  void TapSlot(engine::GridPos p) {
    Tap("MenuCanvas/EditorUI/Grid/Slot" + std::to_string(p.x + p.y * kEditorMaxSide));
  }
  void Key(engine::Key k) {
    run.PressKey(k);
    run.Steps(2);
  }
};

TEST_F(LevelEditorTest, PaintedByPointerAndKeyboardRefusedThenMadeKeptAndPlayed) {
  StartMenu();
  Tap("MenuCanvas/MainScreen/MakeLevelButton");
  ASSERT_TRUE(Shown("MenuCanvas/EditorUI"));
  EXPECT_FALSE(Shown("MenuCanvas/MainScreen"));
  EXPECT_FALSE(Shown("MenuCanvas/EditorUI/MadeButtons"));

  // Pointer: the brush button turns to "fixed ground", a tap paints the middle rail over.
  Tap("MenuCanvas/EditorUI/BrushButton");
  Tap("MenuCanvas/EditorUI/BrushButton");
  EXPECT_EQ(Editor().kBrushes[Editor().brush], '#');
  TapSlot({2, 2});
  EXPECT_EQ(Editor().painted.At({2, 2}), '#');
  Tap("MenuCanvas/EditorUI/MakeButton");
  EXPECT_THAT(Result(), HasSubstr("no route"));
  EXPECT_FALSE(Shown("MenuCanvas/EditorUI/MadeButtons"));

  // Keyboard: walk off and back to the slot, pick the rail brush by its letter, paint it back,
  // then a lone tunnel mouth, which is refused by its rule.
  for (int i = 0; i < 3; ++i) Key(engine::Key::Down);  // the third stops at the bottom row
  EXPECT_EQ(Editor().cursor, (engine::GridPos{2, 0}));
  for (int i = 0; i < 2; ++i) Key(engine::Key::Up);
  run.TypeText("=");
  run.Step();
  Key(engine::Key::Space);
  EXPECT_EQ(Editor().painted.At({2, 2}), '=');
  Key(engine::Key::Up);
  run.TypeText("m");
  run.Step();
  Key(engine::Key::Space);
  Key(engine::Key::Enter);
  EXPECT_THAT(Result(), HasSubstr("1 mine 'M'"));
  run.TypeText("=");
  run.Step();
  Key(engine::Key::Space);

  Key(engine::Key::Enter);
  ASSERT_TRUE(Shown("MenuCanvas/EditorUI/MadeButtons")) << Result();
  ASSERT_TRUE(Editor().made);
  EXPECT_THAT(Result(), HasSubstr("Proven optimum: "));
  EXPECT_THAT(Result(), HasSubstr("move limit " + std::to_string(Editor().made->maxMoves)));

  Tap("MenuCanvas/EditorUI/MadeButtons/KeepButton");
  const MyLevelsLoad kept = MyLevels::Load();
  ASSERT_EQ(kept.levels.size(), 1u);
  EXPECT_EQ(kept.levels[0].name, "My level 1");
  Tap("MenuCanvas/EditorUI/MadeButtons/CopyButton");
  EXPECT_EQ(engine::Clipboard::Get(), kept.levels[0].code);

  Tap("MenuCanvas/EditorUI/MadeButtons/TestButton");
  ASSERT_TRUE(RunUntilScene("Main"));
  run.Steps(2);
  ASSERT_TRUE(CodePlay::Active());
  EXPECT_EQ(CodePlay::Code(), kept.levels[0].code);
  EXPECT_EQ(FindInScene<LevelController>()->currentLevel, CodePlay::CurrentLevel());
}

// Width and height step apart from 3 to 7; the slots shown follow. Taps and the w and h keys
// do the same.
TEST_F(LevelEditorTest, WidthAndHeightStepApartByPointerAndKeyboard) {
  StartMenu();
  Tap("MenuCanvas/MainScreen/MakeLevelButton");
  auto slotShown = [&](int x, int y) {
    return Shown("MenuCanvas/EditorUI/Grid/Slot" + std::to_string(x + y * kEditorMaxSide));
  };
  const struct {
    const char* button;  // tapped, or nullptr to type `key`
    const char* key;
    engine::GridPos size;
  } steps[] = {
      {"WidthButton", nullptr, {6, 5}}, {"WidthButton", nullptr, {7, 5}},
      {nullptr, "w", {3, 5}},           {"HeightButton", nullptr, {3, 6}},
      {nullptr, "h", {3, 7}},           {nullptr, "H", {3, 3}},
      {nullptr, "h", {3, 4}},           {"WidthButton", nullptr, {4, 4}},
  };
  for (const auto& step : steps) {
    if (step.button) {
      Tap(std::string("MenuCanvas/EditorUI/") + step.button);
    } else {
      run.TypeText(step.key);
      run.Step();
    }
    const engine::GridPos s = step.size;
    ASSERT_EQ(Editor().painted.size, s) << (step.button ? step.button : step.key);
    EXPECT_TRUE(slotShown(s.x - 1, s.y - 1));
    if (s.x < kEditorMaxSide) {
      EXPECT_FALSE(slotShown(s.x, 0));
    }
    if (s.y < kEditorMaxSide) {
      EXPECT_FALSE(slotShown(0, s.y));
    }
    // The ends stay on the board.
    EXPECT_LT(Editor().painted.startX, s.x);
    EXPECT_LT(Editor().painted.finishX, s.x);
  }
  EXPECT_EQ(Find("MenuCanvas/EditorUI/WidthButton/Caption")->GetComponent<engine::Text>()->text,
            "WIDTH 4");
  Tap("MenuCanvas/EditorUI/EditorBack");
  EXPECT_TRUE(Shown("MenuCanvas/MainScreen"));
  EXPECT_FALSE(Shown("MenuCanvas/EditorUI"));
}

// A 4 x 6 level on the third track: the size and the track survive KEEP, "my levels" and the code,
// and the made level gets the shipped levels' move limit for its optimum.
TEST_F(LevelEditorTest, NonSquareSizeAndTrackSurviveKeepAndTheCode) {
  StartMenu();
  Tap("MenuCanvas/MainScreen/MakeLevelButton");
  for (int i = 0; i < 4; ++i) Tap("MenuCanvas/EditorUI/WidthButton");  // 5 6 7 3 4
  Tap("MenuCanvas/EditorUI/HeightButton");                             // 6
  Tap("MenuCanvas/EditorUI/MusicButton");
  run.TypeText("t");
  run.Step();
  ASSERT_EQ(Editor().painted.size, (engine::GridPos{4, 6}));
  EXPECT_EQ(Editor().painted.music, "level-c");
  EXPECT_EQ(Find("MenuCanvas/EditorUI/MusicButton/Caption")->GetComponent<engine::Text>()->text,
            "MUSIC 3");

  // The blank board of this size: a rail up column 2, the empty slot beside it; made as is.
  Tap("MenuCanvas/EditorUI/MakeButton");
  ASSERT_TRUE(Editor().made) << Result();
  const Level made = *Editor().made;
  EXPECT_EQ(made.size, (engine::GridPos{4, 6}));
  EXPECT_EQ(made.levelMusic, "level-c");
  const LevelProof proof = ProveLevel(made);
  ASSERT_TRUE(proof.ok) << proof.verdict;
  EXPECT_EQ(made.maxMoves, GeneratedMaxMoves(proof.solved.optimum));

  Tap("MenuCanvas/EditorUI/MadeButtons/KeepButton");
  const MyLevelsLoad kept = MyLevels::Load();
  ASSERT_EQ(kept.levels.size(), 1u);
  const LevelDecodeResult decoded = DecodeLevel(kept.levels[0].code);
  ASSERT_TRUE(decoded.level) << decoded.error;
  EXPECT_EQ(decoded.level->size, (engine::GridPos{4, 6}));
  EXPECT_EQ(decoded.level->levelMusic, "level-c");
  EXPECT_EQ(decoded.level->maxMoves, made.maxMoves);

  // Played from "my levels", the level is the same size and plays its track.
  Tap("MenuCanvas/EditorUI/MyLevelsButton");
  Tap("MenuCanvas/MyLevelsUI/LevelButtons/PlayButton");
  ASSERT_TRUE(RunUntilScene("Main"));
  run.Steps(2);
  ASSERT_TRUE(CodePlay::Active());
  EXPECT_EQ(CodePlay::CurrentLevel()->size, (engine::GridPos{4, 6}));
  EXPECT_EQ(FindInScene<LevelController>()->currentLevel->levelMusic, "level-c");
}

}  // namespace
}  // namespace railslide
