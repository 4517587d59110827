// The level editor on the real menu: painted by pointer and by keyboard, refused with the rule,
// made into a proven level, kept in "my levels", copied and test-played.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/level_code.h"
#include "board/scene/level_controller.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
#include "flow/my_levels.h"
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
  EXPECT_EQ(LevelController::Instance()->currentLevel, CodePlay::CurrentLevel());
}

TEST_F(LevelEditorTest, SizeRunsFromThreeToSevenAndBackCloses) {
  StartMenu();
  Tap("MenuCanvas/MainScreen/MakeLevelButton");
  const std::vector<int> sides = {6, 7, 3, 4, 5};
  for (int side : sides) {
    Tap("MenuCanvas/EditorUI/SizeButton");
    EXPECT_EQ(Editor().painted.size, (engine::GridPos{side, side}));
    EXPECT_EQ(Shown("MenuCanvas/EditorUI/Grid/Slot" +
                    std::to_string(side - 1 + (side - 1) * kEditorMaxSide)),
              true);
    if (side < kEditorMaxSide) {
      EXPECT_FALSE(Shown("MenuCanvas/EditorUI/Grid/Slot" + std::to_string(side)));
    }
  }
  Tap("MenuCanvas/EditorUI/EditorBack");
  EXPECT_TRUE(Shown("MenuCanvas/MainScreen"));
  EXPECT_FALSE(Shown("MenuCanvas/EditorUI"));
}

}  // namespace
}  // namespace railslide
