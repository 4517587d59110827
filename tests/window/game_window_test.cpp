// The game itself in a real window: level 1 probed by pixel, and real X drags, keys and clicks
// that play it, checked against a headless twin of the same scene and seed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "board/route_search.h"
#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "content/teaching.h"
#include "engine/core/data_folder.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/framework/settings.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "presentation/cell_behaviour.h"
#include "program.h"
#include "progress/save_file.h"
#include "rider/player_controller.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::Vec2;
using railslide::testing::InputEvent;
using railslide::testing::LastFrame;
using railslide::testing::LaunchInWindow;
using railslide::testing::Outcome;
using railslide::testing::PngImage;
using railslide::testing::ReadInputLog;
using railslide::testing::RunProgram;
using railslide::testing::RunShell;
using railslide::testing::TempFolder;
using railslide::testing::WaitUntil;
using railslide::testing::Windowed;

constexpr int kWidth = 540, kHeight = 960, kFrames = 90;
constexpr const char* kSeed = "7";

// Level 1 as the program opens it, run headless beside the real window: where things are on
// screen, and the moves that solve it.
class GameTwin : public testing::GameFixture {
 protected:
  GameTwin() : GameFixture(7, 0.0333) {}
  void SetUp() override {
    GameFixture::SetUp();
    engine.Input().SetScreenSize(kWidth, kHeight);
    StartGame(0);
    run.Steps(kFrames - 1);
  }
  LevelController& Board() { return *FindInScene<LevelController>(); }
  Vec2 OnScreen(engine::Vec3 world) {
    return Vec2(engine.Render().MainCamera()->WorldToScreenPoint(world));
  }
  Vec2 Slot(GridPos p) { return OnScreen(engine::SlotToWorld(p)); }
  engine::ScreenRect RectOf(const char* path) {
    engine::Node* n = engine.ActiveScene().Find(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? n->GetComponent<engine::RectTransform>()->GetScreenRect() : engine::ScreenRect{};
  }
  std::vector<GridPos> Solution() {
    const SolveResult solved = Solve(*Board().Model());
    EXPECT_EQ(solved.status, SolveStatus::Solved) << solved.message;
    return solved.moves;
  }
  GridPos HarmlessMove() {
    for (GridPos d : {GridPos::Right(), GridPos::Left(), GridPos::Up(), GridPos::Down()}) {
      BoardModel copy = *Board().Model();
      RouteSearch search;
      if (Move(copy, d) && !search.IsLevelComplete(copy)) return d;
    }
    ADD_FAILURE() << "no harmless move";
    return GridPos::Right();
  }
};

engine::ScreenRect Around(Vec2 p, float half) {
  return {p - Vec2(half), p + Vec2(half)};
}

int Count(const PngImage& img, const engine::ScreenRect& rect,
          const std::function<bool(testing::Pixel)>& is) {
  int n = 0;
  for (float y = rect.min.y; y < rect.max.y; y += 1) {
    for (float x = rect.min.x; x < rect.max.x; x += 1) n += is(img.At({x, y})) ? 1 : 0;
  }
  return n;
}

// The HUD's labels are near white on a dark bar.
int LightPixels(const PngImage& img, const engine::ScreenRect& rect) {
  return Count(img, rect, [](testing::Pixel p) { return p.r > 220 && p.g > 220 && p.b > 220; });
}

TEST_F(GameTwin, LevelOneShowsItsStartBelowItsFinishTheRiderAndTheHud) {
  TempFolder shot;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const Outcome o = RunProgram({"--level", "1", "--seed", kSeed, "--screenshot",
                                shot.File("level1.png"), "--frames", std::to_string(kFrames),
                                "--dt", "0.0333", "--size", "540x960", "--data-dir", shot.Path()});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const PngImage img(shot.File("level1.png"));
  ASSERT_TRUE(img.Loaded());
  ASSERT_EQ(img.Width(), kWidth);

  // The start slot is at the bottom of the board and the finish at its top, on screen as in the
  // world: a mirrored projection swaps them.
  const Vec2 start = Slot(Board().Model()->Start());
  const Vec2 finish = Slot(Board().Model()->Finish());
  ASSERT_LT(start.y + 100, finish.y);
  // The rider waits on the lead-in just below the start slot: its red body is there.
  const Vec2 rider =
      OnScreen(PlayerController::instance->node().Position() + engine::Vec3(0, 0.3f, 0));
  EXPECT_LT(rider.y, start.y);
  const auto red = [](testing::Pixel p) { return p.r > p.g + 60 && p.r > p.b + 60; };
  EXPECT_GT(Count(img, Around(rider, 25), red), 200) << "no rider at " << rider.x << "," << rider.y;
  EXPECT_EQ(Count(img, Around({rider.x, static_cast<float>(kHeight) - rider.y}, 25), red), 0)
      << "a rider on top";
  // The lead-out rails leave the finish towards the top: steel between the grass, where a
  // mirrored frame would show the board.
  const auto steel = [](testing::Pixel p) {
    return p.b >= p.r && p.b - p.r < 50 && p.Luma() > 150;
  };
  const Vec2 above = Slot(Board().Model()->Finish() + GridPos{0, 1});
  EXPECT_GT(Count(img, Around(above, 30), steel), 20) << "no rail above the finish";
  // The HUD: its level name and moves read-out are drawn where the scene puts them.
  EXPECT_GT(LightPixels(img, RectOf("Canvas/GamePanel/LevelText")), 150);
  EXPECT_GT(LightPixels(img, RectOf("Canvas/GamePanel/MovesText")), 60);
  EXPECT_GT(LightPixels(img, RectOf("Canvas/TapToPlay/TapText")), 300);
  EXPECT_EQ(LightPixels(img, RectOf("Canvas/GamePanel/MovesSlider")), 0);  // a green bar, no text
}

// The game in a window of its own at a phone's size, driven through xdotool. It runs on fixed
// steps of game time, and every wait is for frames the game has logged, so a busy machine slows
// the test down but never changes what the game sees.
class GameWindow : public GameTwin {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (scripts/test.sh runs these under Xvfb)";
    if (RunShell("command -v xdotool").exitCode != 0) GTEST_SKIP() << "xdotool is not installed";
    GameTwin::SetUp();
    // The frame from which the twin takes input: the window's frames are the twin's.
    ready = kFrames;
    while (!Board().AtRest() && ready < 3000) {
      run.Step();
      ++ready;
    }
    ASSERT_TRUE(Board().AtRest()) << "the twin never took input";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Through a shell that becomes the program, so its log goes to a file the test reads.
    std::string command = "exec";
    for (const std::string& a :
         {std::string(RAILSLIDE_BINARY), std::string("--level"), std::string("1"),
          std::string("--seed"), std::string(kSeed), std::string("--size"), std::string("540x960"),
          std::string("--frames"), std::string("100000"), std::string("--dt"),
          std::string("0.0333"), std::string("--input-log"), play.File("input.log"),
          std::string("--data-dir"), play.Path()}) {
      command += " '" + a + "'";
    }
    command += " 2>'" + play.File("log") + "'";
    const Windowed launched = LaunchInWindow({"/bin/sh", "-c", command});
    pid = launched.pid;
    window = launched.window;
    ASSERT_FALSE(window.empty()) << "no Railslide window appeared: " << launched.why
                                 << "\nthe program's log:\n"
                                 << testing::ReadFile(play.File("log"));
    AwaitFrame(ready + kSettle);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    GameTwin::TearDown();
  }
  void Xdotool(const std::string& commands) {
    const Outcome o = RunShell("xdotool " + commands);
    ASSERT_EQ(o.exitCode, 0) << commands << ": " << o.err;
  }
  std::vector<InputEvent> Events() { return ReadInputLog(play.File("input.log")); }
  size_t CountOf(const char* kind) {
    size_t n = 0;
    for (const InputEvent& e : Events()) n += e.kind == kind ? 1 : 0;
    return n;
  }
  // Waits until the game has logged `frame`.
  void AwaitFrame(long frame) {
    ASSERT_TRUE(WaitUntil([&] { return LastFrame(Events()) >= frame; }))
        << "the game never reached frame " << frame;
  }
  // Waits until the game has seen one more `kind` event than `before`, then for `frames` more
  // frames of game time.
  void AwaitEvent(const char* kind, size_t before, long frames = 0) {
    long at = 0;
    ASSERT_TRUE(WaitUntil([&] {
      size_t n = 0;
      for (const InputEvent& e : Events()) {
        if (e.kind == kind && ++n > before) at = e.frame;
      }
      return n > before;
    })) << "the game never saw the "
        << kind;
    if (frames > 0) AwaitFrame(at + frames);
  }
  // Window pixels are y down.
  std::string At(Vec2 screen) const {
    return std::to_string(static_cast<int>(screen.x)) + " " +
           std::to_string(kHeight - static_cast<int>(screen.y));
  }
  void Click(Vec2 screen) {
    const size_t ups = CountOf("up");
    Xdotool("mousemove --window " + window + " " + At(screen) + " click 1");
    AwaitEvent("up", ups, kSettle);
  }
  // A drag of 120 pixels over four steps, each in a frame of its own, as a finger moves; then the
  // slide's time and more.
  void Drag(GridPos d) {
    const Vec2 from{270, 480};
    const size_t downs = CountOf("down");
    Xdotool("mousemove --window " + window + " " + At(from) + " mousedown 1");
    AwaitEvent("down", downs);
    for (int i = 1; i <= 4; ++i) {
      const Vec2 to = from + 30.0f * static_cast<float>(i) *
                                 Vec2(static_cast<float>(d.x), static_cast<float>(d.y));
      const size_t helds = CountOf("held");
      Xdotool("mousemove --window " + window + " " + At(to));
      AwaitEvent("held", helds);
    }
    const size_t ups = CountOf("up");
    Xdotool("mouseup 1");
    AwaitEvent("up", ups, kSettle);
  }
  void Key(const char* name) {
    const size_t keys = CountOf("key");
    Xdotool("key --window " + window + " " + std::string(name));
    AwaitEvent("key", keys, kSettle);
  }
  static const char* Arrow(GridPos d) {
    return d == GridPos::Right()  ? "Right"
           : d == GridPos::Left() ? "Left"
           : d == GridPos::Up()   ? "Up"
                                  : "Down";
  }
  static const char* Letter(GridPos d) {
    return d == GridPos::Right()  ? "d"
           : d == GridPos::Left() ? "a"
           : d == GridPos::Up()   ? "w"
                                  : "s";
  }
  // The save file as the game last wrote it, once `holds` holds for it.
  std::optional<Save> WaitForSave(const std::function<bool(const Save&)>& holds) {
    std::optional<Save> last;
    WaitUntil([&] {
      const SaveFileResult r = ReadSaveFile(play.File("gameData.sv"));
      if (r.save) last = *r.save;
      return last && holds(*last);
    });
    return last;
  }
  // Waits for the program's log to hold `line`.
  bool WaitForLog(const std::string& line) {
    if (WaitUntil(
            [&] { return testing::ReadFile(play.File("log")).find(line) != std::string::npos; })) {
      return true;
    }
    ADD_FAILURE() << "no \"" << line << "\" in the log:\n" << testing::ReadFile(play.File("log"));
    return false;
  }
  static int32_t StarsOfLevelOne(const Save& s) {
    return s.totalStars && !s.totalStars->empty() ? (*s.totalStars)[0] : 0;
  }
  int StoredLevel() {
    engine::DataFolder::SetOverride(play.Path());
    engine::Preferences::Reload();
    const int level = engine::Settings::GetInt(engine::SettingKey::CurrentLevel);
    engine::DataFolder::SetOverride(dir.string());
    engine::Preferences::Reload();
    return level;
  }

  // Frames of game time after a move for its slide, and the route search, to be over: a slide
  // takes a tenth of a second.
  static constexpr long kSettle = 30;

  // The program's preference that a first move ended level 1's showing of the swipe.
  int SwipeTaught() {
    engine::DataFolder::SetOverride(play.Path());
    engine::Preferences::Reload();
    const int taught = engine::Preferences::GetInt(kSwipeTaughtKey, 0);
    engine::DataFolder::SetOverride(dir.string());
    engine::Preferences::Reload();
    return taught;
  }

  TempFolder play;
  pid_t pid = 0;
  std::string window;
  long ready = 0;
};

// Every drag is counted as a move: a shake of one tile before the solution costs a star.
TEST_F(GameWindow, RealDragsAreCountedAsMoves) {
  const std::vector<GridPos> moves = Solution();
  const GridPos shake = HarmlessMove();
  const int32_t allowance = Board().currentLevel->maxMoves;
  // Enough shakes to lift the count past a fifth of the allowance: two stars instead of three.
  int shakes = 0;
  while (5 * (static_cast<int32_t>(moves.size()) + shakes) <= allowance) shakes += 2;
  for (int i = 0; i < shakes; ++i) Drag(i % 2 == 0 ? shake : GridPos{-shake.x, -shake.y});
  for (GridPos m : moves) Drag(m);
  const std::optional<Save> saved =
      WaitForSave([](const Save& s) { return StarsOfLevelOne(s) > 0; });
  ASSERT_TRUE(saved) << "the game never saved";
  EXPECT_EQ(StarsOfLevelOne(*saved), 2) << moves.size() << " moves and " << shakes << " shakes";
}

// The arrows and W A S D both slide tiles; together they solve level 1.
TEST_F(GameWindow, ArrowsAndLettersSolveLevelOne) {
  const std::vector<GridPos> moves = Solution();
  ASSERT_GE(moves.size(), 2u);
  for (size_t i = 0; i < moves.size(); ++i) Key(i % 2 == 0 ? Letter(moves[i]) : Arrow(moves[i]));
  const std::optional<Save> saved =
      WaitForSave([](const Save& s) { return StarsOfLevelOne(s) > 0; });
  ASSERT_TRUE(saved) << "the game never saved";
  EXPECT_EQ(StarsOfLevelOne(*saved), 3);
  EXPECT_EQ(saved->sMoney, 3);
}

// RESTART pressed as soon as the board is solved: the old closing must not carry the player on
// to level 2 a few seconds later.
TEST_F(GameWindow, RestartDuringTheClosingStaysOnTheLevel) {
  const std::vector<GridPos> moves = Solution();
  Click({270, 480});  // past the tap-to-play overlay: RESTART shows
  const Vec2 restart = RectOf("Canvas/GamePanel/ReloadButton").Center();
  for (size_t i = 0; i + 1 < moves.size(); ++i) Key(Arrow(moves[i]));
  // The last key without a pause: the save written at the solve is the cue to press RESTART.
  Xdotool("key --window " + window + " " + Arrow(moves.back()));
  const std::optional<Save> saved =
      WaitForSave([](const Save& s) { return StarsOfLevelOne(s) > 0; });
  ASSERT_TRUE(saved && StarsOfLevelOne(*saved) > 0) << "the game never saved the solve";
  const size_t ups = CountOf("up");
  Xdotool("mousemove --window " + window + " " + At(restart) + " click 1");
  // Ten seconds of game time: well past the closing's end.
  AwaitEvent("up", ups, 300);
  EXPECT_EQ(StoredLevel(), 0);
  EXPECT_EQ(kill(pid, 0), 0) << "the game is still running";
}

// Keys 20 ms apart often share a frame: each is a move of its own, in order, and a key pressed
// while a tile slides waits for it.
TEST_F(GameWindow, KeysTwentyMillisecondsApartAllCount) {
  const std::vector<GridPos> moves = Solution();
  ASSERT_EQ(moves, (std::vector<GridPos>{GridPos::Right(), GridPos::Up(), GridPos::Right()}));
  Xdotool("key --window " + window + " --delay 20 Right Up Right");
  EXPECT_TRUE(WaitForLog("Solved in 3 moves, 3 stars"));
}

// A move taken back with Z, another with Backspace, then the solution: the rating counts the
// line that solved it, not every key.
TEST_F(GameWindow, UndoneMovesAreNotCounted) {
  const GridPos shake = HarmlessMove();
  Key(Arrow(shake));
  Key("z");
  Key(Arrow(shake));
  Key("BackSpace");
  for (GridPos m : Solution()) Key(Arrow(m));
  EXPECT_TRUE(WaitForLog("Solved in 3 moves, 3 stars"));
}

// Level 1 shows the swipe until the first move: a real drag the way the marker shows ends it.
TEST_F(GameWindow, TheFirstLevelsSwipeShowingEndsWithTheFirstMove) {
  const GridPos first = Solution().front();
  EXPECT_EQ(SwipeTaught(), 0) << "ended before any move";
  Drag(first);
  EXPECT_TRUE(WaitUntil([&] { return SwipeTaught() == 1; }))
      << "the first move did not end the showing";
  EXPECT_EQ(kill(pid, 0), 0) << "the game is still running";
}

}  // namespace
}  // namespace railslide
