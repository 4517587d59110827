// Every screen in every window shape, interface size and language, read back as rectangles: no two
// elements overlap unless one holds the other, all stay inside the window, and the board in play
// and the vehicle on the menu's stage stay clear of the interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/route_search.h"
#include "board/solver.h"
#include "engine/backend/sdl/text_rasterizer.h"
#include "engine/framework/settings_panel.h"
#include "engine/i18n/translation.h"
#include "engine/input/input.h"
#include "engine/ui/layout_dump.h"
#include "engine/ui/ui_system.h"
#include "flow/moves_counter.h"
#include "flow/pause_menu.h"
#include "flow/scene_progress.h"
#include "menu/level_editor.h"
#include "menu/my_levels_screen.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;

constexpr const char* kLanguages[] = {"en", "de", "fr", "es", "it", "pt_BR", "pl", "ru", "uk"};
// From 2:5 to 21:9, the phone's page both ways up, and the shapes players reported.
constexpr struct {
  int w, h;
} kSizes[] = {{400, 1000},  {390, 844}, {540, 960},  {1080, 1080},
              {1920, 1080}, {844, 390}, {1280, 550}, {2520, 1080}};
constexpr float kScales[] = {1.0f, 1.25f, 1.5f};
// Level 30: a large board with gold, the one the wide windows cut off.
constexpr int32_t kBigLevel = 29;

class LayoutMatrixTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    fonts = std::make_unique<engine::sdl::StandaloneFonts>(engine);
    ASSERT_TRUE(fonts->Ok());
  }
  void TearDown() override {
    MenuFixture::TearDown();
    fonts.reset();
    engine::Translation::Use("en");
  }

  struct Screen {
    const char* name;
    // Reaches the screen from a fresh installation; false when it could not.
    std::function<bool()> open;
    // Nothing may lie on the board the player moves, or on the vehicle the menu shows.
    bool boardClear = false;
  };

  LevelController& Board() { return *FindInScene<LevelController>(); }
  void Settle() {
    run.RunUntil([&] { return Board().AtRest(); }, 90);
    run.Step();
  }
  void Key(GridPos d) {
    using engine::Key;
    run.PressKey(d == GridPos::Right()  ? Key::Right
                 : d == GridPos::Left() ? Key::Left
                 : d == GridPos::Up()   ? Key::Up
                                        : Key::Down);
    run.Steps(2);
    Settle();
  }
  bool Play(int32_t level) {
    StartGame(level);
    run.Steps(3);
    return FindInScene<LevelController>() && Board().Model();
  }
  bool Playing(int32_t level) {
    if (!Play(level)) return false;
    run.Tap({5, 5});  // anywhere on the tap-to-play overlay
    run.Steps(3);
    Settle();
    return true;
  }
  GridPos HarmlessMove() {
    return testing::FindHarmlessMove(*Board().Model()).value_or(GridPos::Right());
  }
  bool Shows(const char* path) {
    engine::Node* n = engine.ActiveScene().Find(path);
    return n && n->ActiveInHierarchy();
  }

  std::vector<Screen> Screens() {
    return {
        {"menu", [&] { return StartMenu(), true; }, true},
        {"shop",
         [&] {
           StartMenu();
           Menu().OpenShop();
           run.Steps(2);
           return Shows("MenuCanvas/Frame/ShopUI");
         },
         true},
        {"shop window",
         [&] {
           StartMenu();
           Menu().OpenShop();
           Menu().MoveRight();
           Menu().SelectTrain();
           run.Steps(2);
           return Shows("MenuCanvas/ShopPopUp");
         }},
        {"level selector",
         [&] {
           StartMenu();
           Menu().ShowLevelSelector();
           run.Steps(2);
           return Shows("MenuCanvas/Frame/LevelSelectorUI");
         }},
        {"editor",
         [&] {
           StartMenu();
           engine::Node* editor = engine.ActiveScene().Find("MenuCanvas/Frame/EditorUI");
           if (!editor) return false;
           editor->GetComponent<LevelEditor>()->Open();
           run.Steps(2);
           return editor->ActiveInHierarchy();
         }},
        {"my levels",
         [&] {
           StartMenu();
           engine::Node* editor = engine.ActiveScene().Find("MenuCanvas/Frame/EditorUI");
           engine::Node* mine = engine.ActiveScene().Find("MenuCanvas/Frame/MyLevelsUI");
           if (!editor || !mine) return false;
           editor->GetComponent<LevelEditor>()->Open();
           run.Steps(2);
           mine->GetComponent<MyLevelsScreen>()->Open();
           run.Steps(2);
           return mine->ActiveInHierarchy();
         }},
        {"level 30 waiting", [&] { return Play(kBigLevel); }, true},
        {"level 30 playing", [&] { return Playing(kBigLevel); }, true},
        {"pause",
         [&] {
           if (!Playing(kBigLevel)) return false;
           run.PressKey(engine::Key::Escape);
           run.Steps(2);
           return Shows("Canvas/Pause");
         }},
        {"settings",
         [&] {
           if (!Playing(kBigLevel)) return false;
           engine::SettingsPanel::Instance()->Toggle();
           run.Steps(2);
           return Shows("Canvas/Settings");
         }},
        {"hint offer",
         [&] {
           if (!Playing(kBigLevel)) return false;
           SceneRecord()->money = 0;
           run.PressKey(engine::Key::H);
           run.Steps(2);
           return Shows("Canvas/HintVideoOffer");
         }},
        {"failure",
         [&] {
           if (!Playing(0)) return false;
           // One tile shaken back and forth until the allowance is spent.
           const GridPos first = HarmlessMove();
           const int32_t allowance = Board().currentLevel->maxMoves;
           for (int32_t i = 0; i < allowance; ++i)
             Key(i % 2 == 0 ? first : GridPos{-first.x, -first.y});
           run.Steps(3);
           return Shows("Canvas/ResultWindow");
         }},
        {"result",
         [&] {
           if (!Playing(0)) return false;
           for (GridPos d : Solve(*Board().Model()).moves) Key(d);
           if (!run.RunUntil([&] { return Shows("Canvas/ResultWindow"); }, 600)) return false;
           // Once the stars have landed: the flying ones are an effect, not the layout.
           return run.RunUntil([&] { return !Shows("Canvas/CurrencyIcon"); }, 300) &&
                  (run.Steps(30), true);
         }},
    };
  }

  std::unique_ptr<engine::sdl::StandaloneFonts> fonts;
};

TEST_F(LayoutMatrixTest, NoScreenOverlapsInAnyWindowSizeOrLanguage) {
  // RAILSLIDE_LAYOUT_ALL=1 lists every fault instead of stopping at the first.
  const bool all = std::getenv("RAILSLIDE_LAYOUT_ALL") != nullptr;
  int layouts = 0, faults = 0;
  const std::vector<Screen> screens = Screens();
  for (const char* language : kLanguages) {
    for (const Screen& screen : screens) {
      Restart();
      engine.Ui().SetInterfaceScale(1.0f);
      engine.Input().SetScreenSize(540, 960);
      ASSERT_TRUE(engine::Translation::Use(language)) << language;
      ASSERT_TRUE(screen.open()) << screen.name << " in " << language << " could not be opened";
      for (const auto& size : kSizes) {
        for (const float scale : kScales) {
          engine.Ui().SetInterfaceScale(scale);
          engine.Input().SetScreenSize(size.w, size.h);
          run.Steps(2);
          const engine::LayoutSnapshot shot = engine::SnapshotLayout(engine.Ui(), size.w, size.h);
          ++layouts;
          if (const auto fault = engine::FindLayoutFault(shot, screen.boardClear)) {
            ++faults;
            ADD_FAILURE() << screen.name << ", " << size.w << "x" << size.h << " at "
                          << static_cast<int>(scale * 100) << " %, " << language << ": " << *fault;
            if (!all) return;
          }
        }
      }
    }
  }
  std::printf(
      "layouts checked: %d (%zu screens x %zu sizes x %zu scales x %zu languages), %d "
      "with a fault\n",
      layouts, screens.size(), std::size(kSizes), std::size(kScales), std::size(kLanguages),
      faults);
}

}  // namespace
}  // namespace railslide
