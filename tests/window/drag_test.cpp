// Real X input and window state through xdotool: a drag reaches the engine as press, held moves
// and release with y growing upwards, and a hidden window pauses the frame loop.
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

struct Event {
  long frame = 0;
  std::string kind;
  int x = 0, y = 0;
};

std::vector<Event> Events(const std::string& log) {
  std::vector<Event> events;
  for (const std::string& line : Lines(log)) {
    std::istringstream in(line);
    Event e;
    in >> e.frame >> e.kind;
    if (e.kind == "down" || e.kind == "held" || e.kind == "up") in >> e.x >> e.y;
    events.push_back(e);
  }
  return events;
}

std::vector<Event> Only(const std::vector<Event>& all, std::initializer_list<const char*> kinds) {
  std::vector<Event> out;
  for (const Event& e : all) {
    for (const char* k : kinds) {
      if (e.kind == k) out.push_back(e);
    }
  }
  return out;
}

// The demo in a 540 x 960 window with an input log, running until the test closes it.
class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (scripts/test.sh runs these under Xvfb)";
    if (RunShell("command -v xdotool").exitCode != 0) GTEST_SKIP() << "xdotool is not installed";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args = {
        RAILSLIDE_BINARY, "--demo",  "--size",      "540x960",
        "--frames",       "100000",  "--input-log", tmp.File("input.log"),
        "--data-dir",     tmp.Path()};
    const Windowed launched = LaunchInWindow(std::move(args));
    pid = launched.pid;
    ASSERT_GT(pid, 0) << launched.why;
    window = launched.window;
    ASSERT_FALSE(window.empty()) << "no Railslide window appeared: " << launched.why;
    // Input sent while the window is still being set up can be lost: wait for its loop to run.
    WaitFor("frame", 5);
  }
  void TearDown() override {
    if (pid > 0) Close();
  }
  // SIGTERM arrives as a quit request, like closing the window.
  int Close() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Xdotool(const std::string& commands) {
    const Outcome o = RunShell("xdotool " + commands);
    ASSERT_EQ(o.exitCode, 0) << commands << ": " << o.err;
  }
  // Waits until the log holds `count` events of `kind`; returns every event so far.
  std::vector<Event> WaitFor(const std::string& kind, size_t count = 1) {
    std::vector<Event> events;
    WaitUntil([&] {
      events = Events(ReadFile(tmp.File("input.log")));
      size_t n = 0;
      for (const Event& e : events) n += e.kind == kind ? 1 : 0;
      return n >= count;
    });
    return events;
  }

  TempFolder tmp;
  pid_t pid = 0;
  std::string window;
};

TEST_F(WindowInput, XdotoolDragArrivesWithYGrowingUpwards) {
  // From (100, 200) to (300, 500) in window pixels (y down), each step in a frame of its own: the
  // next step waits until the game has seen the last, however busy the machine.
  Xdotool("mousemove --window " + window + " 100 200 mousedown 1");
  WaitFor("down");
  for (size_t i = 1; i <= 4; ++i) {
    Xdotool("mousemove --window " + window + " " + std::to_string(100 + 50 * i) + " " +
            std::to_string(200 + 75 * i));
    WaitFor("held", i);
  }
  Xdotool("mouseup 1");
  const std::vector<Event> events = Only(WaitFor("up"), {"down", "held", "up"});
  EXPECT_EQ(Close(), 0) << "closing the window ends the program cleanly";

  ASSERT_GE(events.size(), 3u) << ReadFile(tmp.File("input.log"));
  EXPECT_EQ(events.front().kind, "down");
  EXPECT_EQ(events.front().x, 100);
  EXPECT_EQ(events.front().y, 960 - 200);
  EXPECT_EQ(events.back().kind, "up");
  EXPECT_EQ(events.back().x, 300);
  EXPECT_EQ(events.back().y, 960 - 500);
  int held = 0;
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, "held");
    EXPECT_GT(events[i].x, events[i - 1].x) << "moves right";
    EXPECT_LT(events[i].y, events[i - 1].y) << "moves down the screen: y falls";
    ++held;
  }
  EXPECT_EQ(held, 4) << ReadFile(tmp.File("input.log"));
}

TEST_F(WindowInput, HiddenWindowPausesTheFrameLoopUntilShown) {
  Xdotool("windowunmap --sync " + window);
  ASSERT_FALSE(Only(WaitFor("pause"), {"pause"}).empty()) << "hiding the window pauses";
  // A while hidden, for frames to show up in the log if the loop went on.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // Showing it again and giving it the focus, as a window manager does on restore; the click once
  // the loop runs again.
  Xdotool("windowmap --sync " + window + " windowfocus --sync " + window);
  ASSERT_FALSE(Only(WaitFor("resume"), {"resume"}).empty()) << "showing the window resumes";
  Xdotool("mousemove --window " + window + " 50 50 click 1");
  const std::vector<Event> events = WaitFor("down");
  const std::vector<Event> pause = Only(events, {"pause"}), resume = Only(events, {"resume"}),
                           down = Only(events, {"down"});
  ASSERT_FALSE(resume.empty()) << ReadFile(tmp.File("input.log"));
  ASSERT_FALSE(down.empty()) << ReadFile(tmp.File("input.log"));
  // No frames ran while hidden; after showing it again the loop goes on and sees the click.
  EXPECT_LE(resume.front().frame - pause.front().frame, 1);
  EXPECT_GT(down.front().frame, resume.front().frame);
}

}  // namespace
}  // namespace railslide::testing
