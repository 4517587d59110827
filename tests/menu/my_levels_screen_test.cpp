// The "my levels" screen on the real menu: paged, renamed by typing, deleted, copied and played.
#include <gtest/gtest.h>

#include "board/level_code.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
#include "flow/my_levels.h"
#include "menu/level_editor.h"
#include "menu_fixture.h"

namespace railslide {
namespace {

// Drives the real menu with taps and key presses, and checks the labels on screen against the
// level store, the clipboard and CodePlay. Both tests reach the list by way of the editor, and the
// second follows Escape back to it. The first is one long chain: each step works on the level that
// earlier steps selected, renamed or left behind, so its steps can't be reordered.
class MyLevelsScreenTest : public MenuFixture {
 protected:
  void TearDown() override {
    // The first test ends with a play session active. CodePlay is reached through static calls, so
    // closing it here keeps that session out of the next test.
    CodePlay::Close();
    MenuFixture::TearDown();
  }
  std::string Text(const std::string& path) {
    return Find(path)->GetComponent<engine::Text>()->text;
  }
  static constexpr const char* kName = "MenuCanvas/MyLevelsUI/Name";
  static constexpr const char* kButtons = "MenuCanvas/MyLevelsUI/LevelButtons/";
};

TEST_F(MyLevelsScreenTest, LevelsArePagedRenamedDeletedCopiedAndPlayed) {
  StartMenu();
  ASSERT_EQ(MyLevels::Add("Loop", GameLevels().GetLevel(0)), "");
  ASSERT_EQ(MyLevels::Add("Zigzag", GameLevels().GetLevel(3)), "");
  Tap("MenuCanvas/MainScreen/MakeLevelButton");
  Tap("MenuCanvas/EditorUI/MyLevelsButton");
  ASSERT_TRUE(Shown("MenuCanvas/MyLevelsUI"));
  EXPECT_EQ(Text(kName), "Loop");
  EXPECT_EQ(Text("MenuCanvas/MyLevelsUI/Count"), "1 / 2");
  Tap(std::string(kButtons) + "NextLevel");
  EXPECT_EQ(Text(kName), "Zigzag");

  // Rename by keyboard: erase two letters, type the rest, Enter keeps it.
  Tap(std::string(kButtons) + "RenameButton");
  for (int i = 0; i < 2; ++i) {
    run.PressKey(engine::Key::Backspace);
    run.Steps(2);
  }
  run.TypeText("ag!");
  run.Step();
  // Zigzag lost two letters to become Zigz, and typing ag! made it Zigzag!. The underscore is on
  // the label only during typing: after Enter neither the label nor the stored name has it.
  EXPECT_EQ(Text(kName), "Zigzag!_");
  run.PressKey(engine::Key::Enter);
  run.Steps(2);
  EXPECT_EQ(Text(kName), "Zigzag!");
  EXPECT_EQ(MyLevels::Load().levels[1].name, "Zigzag!");

  Tap(std::string(kButtons) + "CopyButton");
  EXPECT_EQ(engine::Clipboard::Get(), *EncodeLevel(GameLevels().GetLevel(3)).code);

  // Goes back to Loop, so the delete removes index 0 and the renamed level moves down from index
  // 1.
  Tap(std::string(kButtons) + "PreviousLevel");
  Tap(std::string(kButtons) + "DeleteButton");
  const MyLevelsLoad left = MyLevels::Load();
  ASSERT_EQ(left.levels.size(), 1u);
  EXPECT_EQ(left.levels[0].name, "Zigzag!");
  EXPECT_EQ(Text("MenuCanvas/MyLevelsUI/Count"), "1 / 1");

  Tap(std::string(kButtons) + "PlayButton");
  ASSERT_TRUE(RunUntilScene("Main"));
  EXPECT_TRUE(CodePlay::Active());
  EXPECT_EQ(CodePlay::Code(), left.levels[0].code);
}

TEST_F(MyLevelsScreenTest, WithNoLevelsItSaysSoAndEscGoesBack) {
  StartMenu();
  Tap("MenuCanvas/MainScreen/MakeLevelButton");
  Tap("MenuCanvas/EditorUI/MyLevelsButton");
  EXPECT_EQ(Text(kName), "No levels kept yet");
  EXPECT_FALSE(Shown("MenuCanvas/MyLevelsUI/LevelButtons"));
  run.PressKey(engine::Key::Escape);
  run.Steps(2);
  EXPECT_FALSE(Shown("MenuCanvas/MyLevelsUI"));
  EXPECT_TRUE(Shown("MenuCanvas/EditorUI"));
  // Back in the editor the arrows are the editor's again, not the buttons' focus.
  LevelEditor& editor = *Find("MenuCanvas/EditorUI")->GetComponent<LevelEditor>();
  // Read after the return to the editor, so the check holds wherever the cursor stands.
  const engine::GridPos before = editor.cursor;
  run.PressKey(engine::Key::Right);
  run.Steps(2);
  EXPECT_EQ(editor.cursor, (engine::GridPos{before.x + 1, before.y}));
}

}  // namespace
}  // namespace railslide
