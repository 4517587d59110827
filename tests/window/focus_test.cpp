// The keyboard focus in a real window, driven by real X keys: where it starts on each screen, and
// an advert that keeps the keys to itself. The program writes the focus after every keyed frame to
// its input log, which is how the test sees it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

#include "program.h"

namespace railslide::testing {
namespace {

struct Line {
  long frame = 0;
  std::string kind, what;
};

class FocusWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (scripts/test.sh runs these under Xvfb)";
    if (RunShell("command -v xdotool").exitCode != 0) GTEST_SKIP() << "xdotool is not installed";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void Launch(std::vector<std::string> extra) {
    std::vector<std::string> args = {RAILSLIDE_BINARY,
                                     "--size",
                                     "540x960",
                                     "--frames",
                                     "1000000",
                                     "--seed",
                                     "3",
                                     "--input-log",
                                     tmp.File("input.log"),
                                     "--data-dir",
                                     tmp.Path()};
    for (std::string& a : extra) args.push_back(std::move(a));
    const Windowed launched = LaunchInWindow(std::move(args));
    pid = launched.pid;
    ASSERT_GT(pid, 0) << launched.why;
    window = launched.window;
    ASSERT_FALSE(window.empty()) << "no Railslide window appeared: " << launched.why;
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::vector<Line> Log() const {
    std::vector<Line> lines;
    for (const std::string& text : Lines(ReadFile(tmp.File("input.log")))) {
      std::istringstream in(text);
      Line l;
      in >> l.frame >> l.kind;
      std::getline(in >> std::ws, l.what);
      lines.push_back(l);
    }
    return lines;
  }
  std::string Dump() const { return ReadFile(tmp.File("input.log")); }
  // Waits (up to 240 s, polling: a bound against hanging on a busy machine) for a line of `kind`
  // whose text holds `part`, after line `from`.
  bool WaitFor(const std::string& kind, const std::string& part, size_t from = 0) const {
    for (int i = 0; i < 12000; ++i) {
      const std::vector<Line> lines = Log();
      for (size_t j = from; j < lines.size(); ++j) {
        if (lines[j].kind == kind && lines[j].what.find(part) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string Focus() const {
    std::string focus;
    for (const Line& l : Log()) {
      if (l.kind == "focus") focus = l.what;
    }
    return focus;
  }
  // Presses a key and waits for the frame that saw it and the next to be over (a screen the key
  // opened has its focus by then); returns the focus.
  std::string Press(const std::string& key) {
    const size_t before = Log().size();
    const Outcome o = RunShell("xdotool key --window " + window + " " + key);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    for (int i = 0; i < 12000; ++i) {
      const std::vector<Line> lines = Log();
      bool keyed = false;
      int after = 0;
      for (size_t j = before; j < lines.size(); ++j) {
        keyed = keyed || lines[j].kind == "key";
        if (keyed && lines[j].kind == "focus" && ++after == 2) return Focus();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the program never saw " << key << "\n" << Dump();
    return "";
  }
  // Tab until the focus is on a button whose path holds `part` (a dozen tries).
  bool TabTo(const std::string& part) {
    for (int i = 0; i < 16; ++i) {
      if (Press("Tab").find(part) != std::string::npos) return true;
    }
    return false;
  }
  // The next screen moves a shown focus on the frame after the press: wait for it.
  bool FocusComesTo(const std::string& part) {
    for (int i = 0; i < 12000; ++i) {
      if (Focus().find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  TempFolder tmp;
  pid_t pid = 0;
  std::string window;
};

TEST_F(FocusWindow, LevelsStartsOnTheFirstOpenLevelAndEnterPlaysIt) {
  Launch({});
  ASSERT_TRUE(WaitFor("scene", "Menu")) << Dump();
  EXPECT_NE(Press("Down").find("MainScreen/Actions/PlayButton shown"), std::string::npos) << Dump();
  ASSERT_TRUE(TabTo("LevelsButton")) << Dump();
  EXPECT_NE(Press("Return").find("LevelSelectorUI/Pages/Sheet/LevelButtons/LevelButton shown"),
            std::string::npos)
      << Dump();
  Press("Return");
  EXPECT_TRUE(WaitFor("scene", "Main")) << "Enter on LEVELS did not start a level\n" << Dump();
}

TEST_F(FocusWindow, BackAtTheMenuFromALevelTheFocusIsOnPlay) {
  Launch({"--level", "1"});
  ASSERT_TRUE(WaitFor("scene", "Main")) << Dump();
  // The level is in play once its tap-to-play overlay has gone: Esc then pauses.
  Press("Return");
  EXPECT_NE(Press("Escape").find("Resume shown"), std::string::npos) << Dump();
  ASSERT_TRUE(TabTo("PauseWindow/Menu")) << Dump();
  const size_t before = Log().size();
  Press("Return");
  ASSERT_TRUE(WaitFor("scene", "Menu", before)) << Dump();
  EXPECT_TRUE(FocusComesTo("MainScreen/Actions/PlayButton shown")) << Dump();
  // Enter there plays, rather than starting an advert.
  Press("Return");
  EXPECT_TRUE(WaitFor("scene", "Main", before)) << Dump();
}

TEST_F(FocusWindow, AnAdvertTakesTheBackKeyAndLeavesTheScreenBelowAsItWas) {
  Launch({});
  ASSERT_TRUE(WaitFor("scene", "Menu")) << Dump();
  Press("Down");
  ASSERT_TRUE(TabTo("LevelsButton")) << Dump();
  Press("Return");
  ASSERT_TRUE(TabTo("LevelSelectorUI")) << Dump();
  ASSERT_TRUE(TabTo("RewardedAdButton")) << Dump();
  // The stand-in's first video is ready a couple of seconds after the start; until then a press
  // only warns.
  std::string focus;
  for (int i = 0; i < 400 && focus.find("AdService") == std::string::npos; ++i) {
    focus = Press("Return");
  }
  EXPECT_NE(focus.find("AdService/Overlay/CloseButton shown"), std::string::npos) << Dump();
  // Esc closes the advert, not the level selector under it.
  Press("Escape");
  EXPECT_TRUE(TabTo("LevelSelectorUI/CodeRow/CodeButtons/BackSlot/BackButton"))
      << "the advert stayed, or LEVELS closed\n"
      << Dump();
}

}  // namespace
}  // namespace railslide::testing
