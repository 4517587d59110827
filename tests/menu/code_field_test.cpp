// The level selector's code field on the real menu: typed or pasted, a good code opens its level,
// a bad one stays on the menu with the reason, and the campaign's position is left alone.
#include <gtest/gtest.h>

#include "board/level_code.h"
#include "board/scene/level_controller.h"
#include "engine/framework/settings.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "menu_fixture.h"

namespace railslide {
namespace {

class CodeFieldTest : public MenuFixture {
 protected:
  void TearDown() override {
    CodePlay::Close();
    MenuFixture::TearDown();
  }
  std::string Text(const std::string& path) {
    engine::Node* n = Find(path);
    return n ? n->GetComponent<engine::Text>()->text : "";
  }
  void OpenSelector() {
    StartMenu();
    Tap("MenuCanvas/MainScreen/LevelsButton");
    ASSERT_TRUE(Shown("MenuCanvas/LevelSelectorUI/CodeRow"));
  }
  static constexpr const char* kField = "MenuCanvas/LevelSelectorUI/CodeRow/CodeBox/CodeText";
  static constexpr const char* kMessage = "MenuCanvas/LevelSelectorUI/CodeMessage";
};

TEST_F(CodeFieldTest, ATypedCodeIsMendedWithBackspaceAndPlayedWithEnter) {
  const std::string code = *EncodeLevel(GameLevels().GetLevel(4)).code;
  OpenSelector();
  run.TypeText(code.substr(0, 10));
  run.Step();
  run.TypeText("x" + code.substr(10) + "\n");  // a stray key, then the rest as a paste brings it
  run.Step();
  run.PressKey(engine::Key::Enter);
  run.Steps(2);
  EXPECT_EQ(engine.ActiveScene().Name(), "Menu") << "the stray key must make the code fail";
  EXPECT_EQ(Text(kMessage), "That code is mistyped or damaged");

  // Back over the rest and the stray key, then the rest again.
  for (size_t i = 0; i < code.size() - 10 + 1; ++i) {
    run.PressKey(engine::Key::Backspace);
    run.Steps(2);
  }
  EXPECT_EQ(Text(kField), code.substr(0, 10));
  run.TypeText(code.substr(10));
  run.Step();
  EXPECT_EQ(Text(kField), code);
  run.PressKey(engine::Key::Enter);
  ASSERT_TRUE(RunUntilScene("Main"));
  run.Steps(2);
  ASSERT_TRUE(CodePlay::Active());
  EXPECT_EQ(FindInScene<LevelController>()->currentLevel, CodePlay::CurrentLevel());
  EXPECT_EQ(engine::Settings::GetInt(engine::SettingKey::CurrentLevel), 0);
}

TEST_F(CodeFieldTest, PasteAndPlayButtonsServeAPointerPlayerAndRefusalsSayWhy) {
  const std::string code = *EncodeLevel(GameLevels().GetLevel(0)).code;
  OpenSelector();
  EXPECT_EQ(Text(kField), "type or paste a code");
  struct Case {
    std::string clipboard;
    const char* message;
  };
  for (const Case& c : {Case{code.substr(0, code.size() - 3), "That code is cut short"},
                        Case{"C" + code.substr(1), "That code needs a newer Railslide"},
                        Case{code + "!", "That code has a character no code uses"}}) {
    SCOPED_TRACE(c.clipboard);
    engine::Clipboard::Set(c.clipboard);
    Tap("MenuCanvas/LevelSelectorUI/CodeRow/PasteButton");
    Tap("MenuCanvas/LevelSelectorUI/CodeRow/PlayCodeButton");
    EXPECT_EQ(engine.ActiveScene().Name(), "Menu");
    EXPECT_EQ(Text(kMessage), c.message);
    EXPECT_FALSE(CodePlay::Active());
  }
  engine::Clipboard::Set("  " + code + "\n");
  Tap("MenuCanvas/LevelSelectorUI/CodeRow/PasteButton");
  EXPECT_EQ(Text(kField), code);
  EXPECT_EQ(Text(kMessage), "");
  Tap("MenuCanvas/LevelSelectorUI/CodeRow/PlayCodeButton");
  ASSERT_TRUE(RunUntilScene("Main"));
  EXPECT_TRUE(CodePlay::Active());
}

}  // namespace
}  // namespace railslide
