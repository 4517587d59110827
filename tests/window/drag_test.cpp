// A real pointer drag through the X server reaches the engine as press, held moves and release.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "program.h"

extern char** environ;

namespace railslide::testing {
namespace {

struct Event {
  std::string kind;
  int x = 0, y = 0;
};

std::vector<Event> PointerEvents(const std::string& log) {
  std::vector<Event> events;
  for (const std::string& line : Lines(log)) {
    std::istringstream in(line);
    long frame = 0;
    Event e;
    in >> frame >> e.kind;
    if (e.kind == "down" || e.kind == "held" || e.kind == "up") {
      in >> e.x >> e.y;
      events.push_back(e);
    }
  }
  return events;
}

TEST(WindowInput, XdotoolDragArrivesWithYGrowingUpwards) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test.sh runs these under Xvfb)";
  if (RunShell("command -v xdotool").exitCode != 0) GTEST_SKIP() << "xdotool is not installed";
  TempFolder tmp;
  const std::string log = tmp.File("input.log");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<std::string> args = {RAILSLIDE_BINARY, "--demo", "--size", "540x960", "--frames", "100000",
                                   "--input-log", log, "--data-dir", tmp.Path()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

  const Outcome found = RunShell("timeout 20 xdotool search --sync --onlyvisible --name '^Railslide$' | head -n1");
  const std::string window = found.out.substr(0, found.out.find('\n'));
  ASSERT_FALSE(window.empty()) << "no Railslide window appeared";
  // Drag from (100, 200) to (300, 500) in window pixels (y down), one step per 60 ms so every
  // step lands in its own frame.
  std::string drag = "xdotool mousemove --window " + window + " 100 200 sleep 0.3 mousedown 1 sleep 0.15";
  for (int i = 1; i <= 4; ++i) {
    drag += " mousemove --window " + window + " " + std::to_string(100 + 50 * i) + " " + std::to_string(200 + 75 * i) +
            " sleep 0.15";
  }
  drag += " mouseup 1";
  const Outcome sent = RunShell(drag);
  ASSERT_EQ(sent.exitCode, 0) << sent.err;

  std::vector<Event> events;
  for (int i = 0; i < 100; ++i) {
    events = PointerEvents(ReadFile(log));
    if (!events.empty() && events.back().kind == "up") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closing the window ends the program cleanly";

  ASSERT_GE(events.size(), 3u) << ReadFile(log);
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
  EXPECT_GE(held, 3) << ReadFile(log);
}

}  // namespace
}  // namespace railslide::testing
