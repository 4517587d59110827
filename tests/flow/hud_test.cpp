// The heads-up display on the real game scene: currency flight, tutorials, developer buttons, and
// the frame-rate overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "board/level.h"
#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "content/content.h"
#include "devtools/debug_canvas.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "presentation/currency_particles_controller.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

class HudTest : public testing::GameFixture {
 protected:
  HudTest() : GameFixture(5) {}
  void Start() { StartGame(engine::Settings::GetInt(engine::SettingKey::CurrentLevel)); }
  UIController& Ui() { return *FindInScene<UIController>(); }
  // Icons in flight; landed ones wait hidden for the next flight.
  size_t Icons() {
    std::vector<CurrencyParticleBehaviour*> found;
    engine.ActiveScene().Find("Canvas")->GetComponentsInChildren(found, false);
    return found.size();
  }
  int32_t CurrentLevel() { return engine::Settings::GetInt(engine::SettingKey::CurrentLevel); }
};

TEST_F(HudTest, MoneyTextAndTheFlightOfOneIconPerEarnedStar) {
  Start();
  Ui().UpdateMoneyAmountText(-2, false, 0);
  EXPECT_EQ(Ui().currentMoneyText->text, "-2");
  // A star count of zero or below updates the amount without launching an icon.
  Ui().UpdateMoneyAmountText(4, true, 0);
  Ui().UpdateMoneyAmountText(4, true, -1);
  EXPECT_EQ(Icons(), 0u);
  Ui().UpdateMoneyAmountText(7, true, 3);
  EXPECT_EQ(Ui().currentMoneyText->text, "7");
  EXPECT_EQ(Icons(), 3u);
  // At most 0.45 s of delay, 1 s of flight; removal happens at the end of the arriving frame.
  run.RunSeconds(1.45 + run.Dt());
  EXPECT_EQ(Icons(), 0u);
  // The next flight takes the landed icons again, from the start point, and builds no more.
  Ui().UpdateMoneyAmountText(9, true, 2);
  // The false search skips hidden nodes and the true one includes them. After flights of three and
  // then two icons, two are active and three exist in all, so one is still hidden and none was
  // added.
  std::vector<CurrencyParticleBehaviour*> flying, all;
  engine.ActiveScene().Find("Canvas")->GetComponentsInChildren(flying, false);
  engine.ActiveScene().Find("Canvas")->GetComponentsInChildren(all, true);
  ASSERT_EQ(flying.size(), 2u);
  EXPECT_EQ(all.size(), 3u);
  // No frame has run since the call, so each icon must still be at the start point. A reused icon
  // left where it last landed would fail here.
  for (const CurrencyParticleBehaviour* icon : flying) {
    EXPECT_LT(glm::distance(icon->node().Position(), Ui().startCurrencyTransform->Position()),
              1e-3f);
  }
  run.RunSeconds(1.45 + run.Dt());
  EXPECT_EQ(Icons(), 0u);
}

TEST_F(HudTest, TutorialsShowGoldOverMinesAndCloseWithTheOverlay) {
  Start();
  Ui().ShowMinesTutorialPanel();
  EXPECT_TRUE(Ui().minesTutorialPanel->ActiveSelf());
  // Gold replaces the mines panel, and the second request for mines must not bring it back while
  // gold is open.
  Ui().ShowGoldTutorialPanel();
  Ui().ShowMinesTutorialPanel();
  EXPECT_TRUE(Ui().goldTutorialPanel->ActiveSelf());
  EXPECT_FALSE(Ui().minesTutorialPanel->ActiveSelf());
  // A press on the tap-to-play area closes the overlay and the tutorial.
  run.Tap({270, 480});
  run.Steps(2);
  EXPECT_FALSE(Ui().menuPanel->ActiveSelf());
  EXPECT_FALSE(Ui().goldTutorialPanel->ActiveSelf());
  EXPECT_TRUE(Ui().reloadButton->ActiveSelf());
}

// A tip teaches its mechanic on the first three boards that have it, then stays away; a tunnel
// tip hidden at once by the gold tip does not count as shown.
TEST_F(HudTest, TipsShowTheFirstThreeTimesTheirMechanicAppears) {
  auto has = [](const Level& l, ExtraProperty p) {
    for (const Level::IntArray& column : l.extraProps) {
      for (int32_t v : column.ints) {
        if (v == static_cast<int32_t>(p)) return true;
      }
    }
    return false;
  };
  int32_t gold = -1, both = -1;
  for (int32_t i = 0; i < GameLevels().LevelsCount(); ++i) {
    const Level& l = GameLevels().GetLevel(i);
    if (gold < 0 && has(l, ExtraProperty::Gold) && !has(l, ExtraProperty::Mine)) gold = i;
    if (both < 0 && has(l, ExtraProperty::Gold) && has(l, ExtraProperty::Mine)) both = i;
  }
  ASSERT_GE(gold, 0);
  ASSERT_GE(both, 0);
  for (int i = 0; i < 5; ++i) {
    StartGame(i % 2 == 0 ? gold : both);
    EXPECT_EQ(Ui().goldTutorialPanel->ActiveSelf(), i < 3) << "start " << i + 1;
    // The second start's tunnel tip gave way to the gold tip; the fourth is its first showing.
    EXPECT_EQ(Ui().minesTutorialPanel->ActiveSelf(), i == 3) << "start " << i + 1;
  }
  EXPECT_EQ(engine::Preferences::GetInt("tipMinesShown", 0), 1);
}

// The end of a level: the banner's lines and the result window's stars and buttons, measured where
// they are drawn, at phone, browser, landscape and desktop sizes and at the largest interface.
TEST_F(HudTest, TheBannerAndTheResultWindowGiveEveryPartRoomAtEverySize) {
  struct Shape {
    int w, h, percent;
  };
  const Shape shapes[] = {{540, 960, 100}, {390, 844, 100},  {360, 640, 150},
                          {960, 540, 100}, {1280, 720, 150}, {844, 390, 100}};
  int32_t level = 0;  // a level solved again earns nothing and opens no window: a new one each
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(::testing::Message()
                 << shape.w << "x" << shape.h << " at " << shape.percent << " %");
    engine.Input().SetScreenSize(shape.w, shape.h);
    engine::PlayerOptions::SetInterfaceScalePercent(shape.percent);
    StartGame(level++);
    run.Step();
    LevelController& board = *FindInScene<LevelController>();
    const SolveResult solved = Solve(*board.Model());
    ASSERT_EQ(solved.status, SolveStatus::Solved);
    for (engine::GridPos m : solved.moves) {
      run.PressKey(m == engine::GridPos::Right()  ? engine::Key::Right
                   : m == engine::GridPos::Left() ? engine::Key::Left
                   : m == engine::GridPos::Up()   ? engine::Key::Up
                                                  : engine::Key::Down);
      run.Steps(30);  // the slide is over
    }
    engine::Node* window = engine.ActiveScene().Find("Canvas/ResultWindow");
    ASSERT_TRUE(run.RunUntil([&] { return window->ActiveInHierarchy(); }, 30 * 30));
    run.Steps(30);  // the fades and the stars' punch are over
    const auto rect = [&](const std::string& path) {
      engine::Node* n = engine.ActiveScene().Find("Canvas/" + path);
      EXPECT_TRUE(n && n->ActiveInHierarchy()) << path;
      return n ? n->GetComponent<engine::RectTransform>()->GetScreenRect() : engine::ScreenRect{};
    };
    const auto inside = [](const engine::ScreenRect& in, const engine::ScreenRect& out) {
      return in.min.x >= out.min.x - 0.5f && in.min.y >= out.min.y - 0.5f &&
             in.max.x <= out.max.x + 0.5f && in.max.y <= out.max.y + 0.5f;
    };
    const auto apart = [](const engine::ScreenRect& a, const engine::ScreenRect& b) {
      return a.max.x <= b.min.x + 0.5f || b.max.x <= a.min.x + 0.5f || a.max.y <= b.min.y + 0.5f ||
             b.max.y <= a.min.y + 0.5f;
    };
    const engine::ScreenRect screen{{0, 0}, {float(shape.w), float(shape.h)}};
    const auto check = [&](const std::string& holder, const std::vector<std::string>& parts) {
      const engine::ScreenRect outer = rect(holder);
      EXPECT_TRUE(inside(outer, screen)) << holder;
      for (size_t i = 0; i < parts.size(); ++i) {
        const engine::ScreenRect a = rect(holder + "/" + parts[i]);
        EXPECT_TRUE(inside(a, outer)) << parts[i] << " leaves " << holder;
        for (size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_TRUE(apart(a, rect(holder + "/" + parts[j]))) << parts[i] << " on " << parts[j];
      }
    };
    check("LevelComplete", {"LevelCompleteText", "CompleteText", "BestText"});
    EXPECT_FALSE(engine.ActiveScene().Find("Canvas/ResultWindow/ResultText")->ActiveSelf())
        << "the window repeats the banner's title";
    check("ResultWindow", {"Completed/Stars", "Completed/ReplayBest", "Completed/Next"});
    EXPECT_TRUE(apart(rect("LevelComplete"), rect("ResultWindow")));
  }
}

TEST_F(HudTest, DeveloperButtonsStepTheStoredLevel) {
  Start();
  const int32_t count = GameLevels().LevelsCount();
  struct Case {
    int32_t from;
    bool next;
    int32_t to;
  };
  // The stored value runs from 0 to count inclusive, one more than the number of levels. Going
  // forward, count - 1 leads to count and count wraps to 0. Going back, both 1 and 0 lead to
  // count.
  const Case cases[] = {{1, false, count},
                        {5, false, 4},
                        {count, true, 0},
                        {count - 1, true, count},
                        {0, false, count}};
  for (const Case& c : cases) {
    engine::Settings::SetInt(engine::SettingKey::CurrentLevel, c.from);
    c.next ? Ui().NextLevelButton() : Ui().PrevLevelButton();
    EXPECT_EQ(CurrentLevel(), c.to) << c.from << (c.next ? " next" : " prev");
  }
  Ui().ResetProgressButton();
  EXPECT_EQ(CurrentLevel(), 0);
}

TEST_F(HudTest, StoredLevelPastTheEndPlaysAndNamesTheLastLevel) {
  engine::Settings::SetInt(engine::SettingKey::CurrentLevel, GameLevels().LevelsCount());
  Start();
  EXPECT_EQ(FindInScene<LevelController>()->currentLevel,
            &GameLevels().GetLevel(GameLevels().LevelsCount() - 1));
  EXPECT_EQ(Ui().levelText->text, "LEVEL " + std::to_string(GameLevels().LevelsCount()));
}

TEST_F(HudTest, FrameRateOverlaySettlesAndColoursByRate) {
  engine::Time::SetDevelopmentBuild(true);
  Start();
  auto* overlay = engine.ActiveScene().Find("DebugCanvas")->GetComponent<DebugCanvas>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->fpsText->text, "FPS: 300");  // the average starts at zero
  // The expected numbers match an average that moves a tenth of the way to the frame time on each
  // frame, at 30 frames a second. One frame gives 1/300 s, shown as 300. After 23 frames it has
  // covered 1 - 0.9^23, about 0.911 of the way, which reads as 32.9 and is just inside the 10 %
  // margin.
  for (int frame = 2; frame <= 23; ++frame) run.Step();
  const float fps = 1.0f / overlay->deltaTime;
  EXPECT_LT(fps, 30.0f * 1.1f);
  // The average climbs towards the frame time from below, so the rate is still a little above the
  // real one.
  EXPECT_GT(fps, 30.0f);
  struct Case {
    double dt;
    engine::RGBA colour;
  };
  // 25 frames a second must show green and 20 red. The 200 steps let the average forget the
  // previous rate before the colour is read.
  for (const Case& c : {Case{1.0 / 25, {0, 1, 0, 1}}, Case{1.0 / 20, {1, 0, 0, 1}}}) {
    run.SetDt(c.dt);
    run.Steps(200);
    EXPECT_EQ(overlay->fpsText->color, c.colour) << c.dt;
  }
  overlay->ToggleFpsCounter();
  overlay->ToggleFpsCounter();
  EXPECT_TRUE(overlay->fpsText->node().ActiveSelf());
  // F3 is the toggle's key.
  run.PressKey(engine::Key::F3);
  run.Step();
  EXPECT_FALSE(overlay->fpsText->node().ActiveSelf());
  // The second press comes while the text is hidden, so the overlay has to keep reading the key
  // then.
  run.PressKey(engine::Key::F3);
  run.Step();
  EXPECT_TRUE(overlay->fpsText->node().ActiveSelf());
}

TEST_F(HudTest, FrameRateOverlayRemovesItselfInReleaseBuilds) {
  Start();
  run.Step();
  EXPECT_EQ(engine.ActiveScene().Find("DebugCanvas"), nullptr);
}

}  // namespace
}  // namespace railslide
