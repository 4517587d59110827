// Every label in every language, measured with the font it is drawn in: each letter has a glyph,
// and each text fits its box at a readable size at every interface scale.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <set>
#include <string>
#include <vector>

#include "board/solver.h"
#include "content/content.h"
#include "engine/backend/sdl/text_rasterizer.h"
#include "engine/framework/language_choice.h"
#include "engine/framework/settings_panel.h"
#include "engine/i18n/mo_catalog.h"
#include "engine/i18n/translation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "flow/moves_counter.h"
#include "menu/level_editor.h"
#include "menu/shop_pop_up.h"
#include "tests/menu/menu_fixture.h"

namespace railslide {
namespace {

// A label may shrink this far and still read well on a phone; a translation that needs more must
// say it more briefly.
constexpr float kLegible = 0.6f;
// Canvas scales from a small window through a phone to a 4K screen.
constexpr float kScales[] = {0.5f, 1.0f, 1.5f, 2.0f};

std::vector<uint32_t> CodePoints(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : c < 0xe0 ? 1 : c < 0xf0 ? 2 : 3;
    uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

class TextFitTest : public MenuFixture {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() { TTF_Quit(); }
  void SetUp() override {
    MenuFixture::SetUp();
    fonts = std::make_unique<engine::sdl::TextRasterizer>();
  }
  void TearDown() override {
    fonts.reset();
    MenuFixture::TearDown();
  }

  static std::string PathOf(const engine::Node& n) {
    return n.Parent() ? PathOf(*n.Parent()) + "/" + n.name : n.name;
  }

  // Every label of the active scene and the persistent one, shown or not.
  void CheckAllLabels(const std::string& when) {
    for (engine::Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
      for (size_t i = 0; i < scene->RootCount(); ++i) CheckTree(*scene->Root(i), when);
    }
  }
  void CheckTree(engine::Node& n, const std::string& when) {
    const auto* text = n.GetComponent<engine::Text>();
    const auto* rect = n.GetComponent<engine::RectTransform>();
    if (text && rect && !text->text.empty())
      CheckLabel(*text, rect->Size(), PathOf(n) + " (" + when + ")");
    for (size_t i = 0; i < n.ChildCount(); ++i) CheckTree(*n.Child(i), when);
  }
  void CheckLabel(const engine::Text& label, engine::Vec2 size, const std::string& where) {
    ++checked;
    for (float scale : kScales) {
      // As the renderer does: the size and the box in the raster's pixels.
      const int px = static_cast<int>(std::lround(label.fontSize * scale));
      const int w = static_cast<int>(std::lround(size.x * scale)),
                h = static_cast<int>(std::lround(size.y * scale));
      const engine::TextLayout layout = fonts->Layout(label.text, px, label.bold, label.wrap, w, h);
      EXPECT_TRUE(layout.fits &&
                  static_cast<float>(layout.pixelSize) >= kLegible * static_cast<float>(px))
          << engine::Translation::Current() << " " << where << ": \"" << label.text
          << "\" at scale " << scale << " needs size " << layout.pixelSize << " of " << px << " ("
          << layout.width << "x" << layout.height << " in " << w << "x" << h << ")";
      if (scale != 1.0f) continue;
      // What is drawn matches what was measured.
      engine::sdl::RasterText raster;
      ASSERT_TRUE(
          fonts->Rasterize(label.text, px, label.bold, label.wrap, w, h, label.alignment, raster))
          << where;
      EXPECT_LE(raster.width, w) << where;
      EXPECT_LE(raster.height, h) << where;
    }
  }

  std::unique_ptr<engine::sdl::TextRasterizer> fonts;
  int checked = 0;
};

TEST_F(TextFitTest, TheFontsHaveEveryLetterOfEveryCatalogue) {
  ASSERT_FALSE(engine::EmbeddedCatalogues().empty());
  for (const engine::EmbeddedCatalogue& c : engine::EmbeddedCatalogues()) {
    std::string error;
    const auto catalog = engine::MoCatalog::Parse(c.bytes, error);
    ASSERT_TRUE(catalog) << c.code << ": " << error;
    std::set<uint32_t> missing;
    for (std::string_view text : catalog->Translations()) {
      for (uint32_t cp : CodePoints(text)) {
        if (cp != '\n' && !fonts->Covers(cp)) missing.insert(cp);
      }
    }
    EXPECT_TRUE(missing.empty()) << c.code << " has " << missing.size()
                                 << " letters without a glyph, first U+" << std::hex
                                 << (missing.empty() ? 0 : *missing.begin());
  }
  for (const engine::Language& l : engine::Translation::Shipped()) {
    for (uint32_t cp : CodePoints(l.name)) EXPECT_TRUE(fonts->Covers(cp)) << l.name;
  }
}

TEST_F(TextFitTest, LayoutShrinksCaptionsAndWrapsParagraphsToTheirBox) {
  const std::string caption = "VIBRATIONS : DÉSACTIVÉES";
  // Room enough: drawn as authored.
  engine::TextLayout roomy = fonts->Layout(caption, 28, true, false, 2000, 100);
  EXPECT_TRUE(roomy.fits);
  EXPECT_EQ(roomy.pixelSize, 28);
  EXPECT_EQ(roomy.lines, caption);
  // A narrow button: one line, the largest size that fits.
  engine::TextLayout narrow = fonts->Layout(caption, 28, true, false, 200, 70);
  EXPECT_TRUE(narrow.fits);
  EXPECT_LT(narrow.pixelSize, 28);
  EXPECT_LE(narrow.width, 200);
  EXPECT_EQ(narrow.lines.find('\n'), std::string::npos);
  EXPECT_GT(fonts->LineWidth(caption, narrow.pixelSize + 1, true), 200);
  // A wrapped paragraph breaks at spaces before it shrinks.
  const std::string paragraph = "Too many moves, try again or get 5 more moves!";
  engine::TextLayout wrapped = fonts->Layout(paragraph, 30, true, true, 420, 140);
  EXPECT_TRUE(wrapped.fits);
  EXPECT_EQ(wrapped.pixelSize, 30);
  EXPECT_NE(wrapped.lines.find('\n'), std::string::npos);
  // A single word wider than the box shrinks rather than spilling out.
  engine::TextLayout word = fonts->Layout("НАЛАШТУВАННЯ", 36, true, true, 150, 50);
  EXPECT_TRUE(word.fits);
  EXPECT_LE(word.width, 150);
}

// Each weight's one font changes size as it is asked: whatever size it had last, a line measures
// and draws as it does in a font opened at its own size.
TEST_F(TextFitTest, OneFontPerWeightMeasuresAndDrawsEverySizeAsAFontOfItsOwn) {
  const std::string line = "WEITERSPIELEN 12 / 60";
  const std::pair<int, bool> asked[] = {{30, false}, {12, false}, {30, true},
                                        {47, false}, {30, false}, {12, true}};
  for (const auto& [px, bold] : asked) {
    SCOPED_TRACE(std::to_string(px) + (bold ? " bold" : ""));
    engine::sdl::TextRasterizer fresh;
    EXPECT_EQ(fonts->LineWidth(line + " " + std::to_string(px), px, bold),
              fresh.LineWidth(line + " " + std::to_string(px), px, bold));
    EXPECT_EQ(fonts->LineSkip(px, bold), fresh.LineSkip(px, bold));
    EXPECT_EQ(fonts->LineHeight(px, bold), fresh.LineHeight(px, bold));
    engine::sdl::RasterText shared, own;
    ASSERT_TRUE(fonts->Rasterize(line, px, bold, false, 2000, 200,
                                 engine::TextAlignment::MiddleCenter, shared));
    ASSERT_TRUE(fresh.Rasterize(line, px, bold, false, 2000, 200,
                                engine::TextAlignment::MiddleCenter, own));
    EXPECT_EQ(shared.width, own.width);
    EXPECT_EQ(shared.height, own.height);
    EXPECT_TRUE(shared.rgba == own.rgba);
  }
}

TEST_F(TextFitTest, EveryLabelFitsItsBoxInEveryLanguage) {
  for (const engine::Language& language : engine::Translation::Shipped()) {
    ASSERT_TRUE(engine::Translation::Use(language.code));
    StartMenu();
    CheckAllLabels("menu");
    Menu().UpdateButtonData();  // select / selected / price
    CheckAllLabels("menu, shop");
    ShopPopUp* popUp = Menu().shopPopUp;
    ASSERT_NE(popUp, nullptr);
    popUp->SetShopPopUpBuy(1000);
    CheckAllLabels("buy pop-up");
    popUp->SetShopPopUpNotEnoughMoney(1000);
    CheckAllLabels("not enough pop-up");
    popUp->SetShopPopUpRecieved(50);
    CheckAllLabels("received pop-up");
    // The stand-in ad: its counting-down and finished captions.
    engine::LocalAdService& ads = engine::LocalAdService::Get();
    ads.ShowRewardedVideo();
    for (int i = 0; i < 8; ++i) {
      run.RunSeconds(1);
      CheckAllLabels("ad overlay");
    }
    // The editor's captions are set once it opens; its widest are the longest brush, the third
    // difficulty and a made level's result.
    auto* editor = Find("MenuCanvas/EditorUI")->GetComponent<LevelEditor>();
    ASSERT_NE(editor, nullptr);
    editor->Open();
    editor->brush = 2;  // fixed ground
    editor->NextDifficulty();
    editor->NextDifficulty();
    editor->NextDifficulty();  // back to easy, so the blank board can be made
    editor->Make();
    ASSERT_TRUE(editor->made);
    CheckAllLabels("editor");
    editor->NextDifficulty();
    editor->NextDifficulty();
    CheckAllLabels("editor, hard");
    editor->Close();

    // The last level, for the widest level number.
    StartGame(GameLevels().LevelsCount() - 1);
    CheckAllLabels("game");
    auto* moves = engine.ActiveScene().Find("Canvas/MovesCounter")->GetComponent<MovesCounter>();
    ASSERT_NE(moves, nullptr);
    run.Tap({270, 480});
    for (int uses : {1, 0}) {
      if (uses == 0) {
        ASSERT_TRUE(Session().GrantMoves());
      }
      UseMovesUntil(0);
      run.Steps(2);
      CheckAllLabels("failed, extra moves left: " + std::to_string(uses));
    }
    while (Session().Undo()) {
    }
    run.Steps(40);
    for (const engine::GridPos d : Solve(*Session().Board()).moves) {
      BoardView().RequestMove(d);
      run.RunUntil([&] { return BoardView().AtRest() || Session().Solved(); }, 90);
    }
    ASSERT_TRUE(moves->ShowUI());
    CheckAllLabels("completed");
    // The banner's lines are filled a moment into the closing: "you: N moves   best: N moves".
    run.RunSeconds(2.0);
    ASSERT_FALSE(engine.ActiveScene()
                     .Find("Canvas/LevelComplete/BestText")
                     ->GetComponent<engine::Text>()
                     ->text.empty());
    CheckAllLabels("banner");
    // Every state of the settings switches, the language switch's caption in every language.
    engine::SettingsPanel* panel = engine::SettingsPanel::Instance();
    ASSERT_NE(panel, nullptr);
    panel->SetSound(false);
    panel->SetVibration(false);
    CheckAllLabels("settings off");
    for (size_t i = 0; i <= engine::Translation::Shipped().size(); ++i) {
      engine::LanguageChoice::Next();
      ASSERT_TRUE(engine::Translation::Use(language.code));
      panel->onChanged();
      CheckAllLabels("language switch");
    }
    Restart();
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace railslide
