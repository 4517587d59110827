// The real scenes in the player's language: labels on screen, and the settings' language switch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/framework/language_choice.h"
#include "engine/i18n/translation.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/menu/menu_fixture.h"

namespace railslide {
namespace {

class LanguageSceneTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    engine::LanguageChoice::SetSystemLanguages({"en"});
  }
  // The texts the renderer is handed this frame.
  std::vector<std::string> OnScreen() {
    engine.Ui().UpdateLayout(540, 960);
    std::vector<engine::UiDrawItem> items;
    engine.Ui().CollectDrawList(items);
    std::vector<std::string> texts;
    for (const auto& item : items) {
      if (item.kind == engine::UiDrawItem::Kind::Text) texts.push_back(item.text->text);
    }
    return texts;
  }
  std::string Caption(const std::string& path) {
    engine::Node* n = Find(path + "/Caption");
    return n ? n->GetComponent<engine::Text>()->text : "";
  }
};

TEST_F(LanguageSceneTest, EachLanguagesTextsReachTheScreen) {
  const struct {
    const char* code;
    const char* play;
    const char* shop;
    const char* level;
  } cases[] = {
      {"en", "PLAY", "SHOP", "LEVEL 1"},       {"de", "SPIELEN", "SHOP", "LEVEL 1"},
      {"fr", "JOUER", "BOUTIQUE", "NIVEAU 1"}, {"es", "JUGAR", "TIENDA", "NIVEL 1"},
      {"it", "GIOCA", "NEGOZIO", "LIVELLO 1"}, {"pt_BR", "JOGAR", "LOJA", "FASE 1"},
      {"pl", "GRAJ", "SKLEP", "POZIOM 1"},     {"ru", "ИГРАТЬ", "МАГАЗИН", "УРОВЕНЬ 1"},
      {"uk", "ГРАТИ", "КРАМНИЦЯ", "РІВЕНЬ 1"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(engine::Translation::Use(c.code));
    StartMenu();
    const std::vector<std::string> menu = OnScreen();
    EXPECT_NE(std::find(menu.begin(), menu.end(), c.play), menu.end()) << c.code;
    EXPECT_NE(std::find(menu.begin(), menu.end(), c.shop), menu.end()) << c.code;
    // The game scene's level label is written by the flow once the level starts.
    StartGame(0);
    const std::vector<std::string> hud = OnScreen();
    EXPECT_NE(std::find(hud.begin(), hud.end(), c.level), hud.end())
        << c.code << ": " << ::testing::PrintToString(hud);
    Restart();
  }
}

TEST_F(LanguageSceneTest, TheSettingsSwitchChangesTheLanguageAndTheNextStartKeepsIt) {
  StartGame(0);
  run.Tap({270, 480});  // past the tap-to-play overlay
  run.Steps(2);
  Tap("Canvas/GamePanel/SettingsButton");
  ASSERT_TRUE(Shown("Canvas/Settings"));
  EXPECT_EQ(Caption("Canvas/Settings/Language"), "LANGUAGE: AUTO");
  Tap("Canvas/Settings/Language");  // English, chosen
  Tap("Canvas/Settings/Language");  // Deutsch
  // The scene is built again, every label in the new language.
  run.Steps(2);
  EXPECT_EQ(engine::Translation::Current(), "de");
  EXPECT_EQ(Caption("Canvas/GamePanel/ReloadButton"), "NEUSTART");
  EXPECT_EQ(Caption("Canvas/Settings/Language"), "SPRACHE: DEUTSCH");
  EXPECT_TRUE(Shown("Canvas/Settings"));  // open again, for the next step

  // Another start of the program: the stored choice wins over the system's English.
  engine.Shutdown();
  engine::Translation::Use("en");
  engine::Preferences::Reload();
  engine::LanguageChoice::Apply();
  EXPECT_EQ(engine::Translation::Current(), "de");
  StartMenu();
  EXPECT_EQ(Caption("MenuCanvas/MainScreen/PlayButton"), "SPIELEN");
}

}  // namespace
}  // namespace railslide
