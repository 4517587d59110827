// The whole loop: menu, shop, level selector, a solved level in the game scene, back, continue.
#include <gtest/gtest.h>

#include <limits>

#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "engine/ui/text.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "menu/level_button.h"
#include "menu/level_selector.h"
#include "menu_fixture.h"
#include "rider/player_controller.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::Key;

class MenuLoopTest : public MenuFixture {
 protected:
  LevelController& Board() { return *FindInScene<LevelController>(); }
  void Play(GridPos d) { PlayByKey(d); }
  LevelButton* ButtonFor(const std::string& caption) {
    auto* selector = Find("Menu")->GetComponent<LevelSelector>();
    for (auto& b : selector->levelButtonsPool) {
      if (b && b->levelText->text == caption) return b.Get();
    }
    return nullptr;
  }
  std::string Vehicle() {
    PlayerController* rider = PlayerController::instance.Get();
    return rider ? rider->node().name : "<none>";
  }
};

TEST_F(MenuLoopTest, BuyPickSolveReturnAndContinue) {
  // Levels 1 to 8 open, the first seven with three stars each, nine stars to spend.
  std::vector<int32_t> open(8, 1), stars(7, 3);
  WriteSave(Progress(9, {1, 0, 0}, 0, open, stars));
  StartMenu();

  Tap("MenuCanvas/MainScreen/ShopButton");
  Tap("MenuCanvas/ShopUI/RightArrow");
  Tap("MenuCanvas/ShopUI/SelectButton");
  Tap("MenuCanvas/ShopPopUp/Window/AcceptButton");
  ASSERT_EQ(Menu().selectButtonText->text, "selected");
  ASSERT_EQ(Record().money, 0);
  Tap("MenuCanvas/ShopUI/BackButton");

  Tap("MenuCanvas/MainScreen/LevelsButton");
  LevelButton* eight = ButtonFor("level 8");
  ASSERT_NE(eight, nullptr);
  Tap(&eight->node());
  ASSERT_TRUE(RunUntilScene("Main"));
  run.Step();
  ASSERT_EQ(Board().currentLevel, &GameLevels().GetLevel(7));
  EXPECT_EQ(Vehicle(), "Locomotive");  // the vehicle bought in the shop

  const SolveResult solved = Solve(*Board().Model());
  ASSERT_EQ(solved.status, SolveStatus::Solved) << solved.message;
  for (const GridPos& m : solved.moves) Play(m);
  ASSERT_TRUE(
      run.RunUntil([&] { return Board().currentLevel == &GameLevels().GetLevel(8); }, 30 * 30));
  const int32_t earned = FindInScene<MovesCounter>()->stars;
  ASSERT_GT(earned, 0);

  UIController& hud = *FindInScene<UIController>();
  if (hud.menuPanel->ActiveSelf()) {
    // The next level opens under the tap-to-play overlay; tap it below the result window.
    run.Tap({270, 200});
    run.Steps(3);
    ASSERT_FALSE(hud.menuPanel->ActiveSelf());
  }
  Tap(Find("Canvas/GamePanel/MainMenuButton"));
  ASSERT_TRUE(RunUntilScene("Menu"));
  run.Step();
  EXPECT_EQ(Record().money, earned);
  EXPECT_EQ(Find("MenuCanvas/TopBar/MoneyText")->GetComponent<engine::Text>()->text,
            std::to_string(earned));

  Tap("MenuCanvas/MainScreen/ContinueButton");
  ASSERT_TRUE(RunUntilScene("Main"));
  run.Step();
  EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(8));  // the furthest unlocked level
  EXPECT_EQ(Vehicle(), "Locomotive");
  run.Step();
}

TEST_F(MenuLoopTest, AVideoRewardStopsAtTheMoneyLimit) {
  // The reward is 5 stars, so starting 3 below the maximum makes a plain addition overflow; the
  // sum has to stop at the maximum.
  WriteSave(Progress(std::numeric_limits<int32_t>::max() - 3, {1, 0, 0}, 0, {1}, {}));
  StartMenu();
  Menu().RewardedAdCompleted();
  EXPECT_EQ(Record().money, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace railslide
