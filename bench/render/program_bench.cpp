// The railslide program as a player runs it: CPU used while the menu and the largest level sit
// idle (10 s, from 5 s after launch), and peak resident memory 2 s after launch and after 30 s of
// autoplay. Each run starts the program afresh; the three kinds of run take turns so a busy
// machine weighs on each alike. The window is given the focus (xdotool), and an idle figure counts
// only if the program's input log shows it was not paused for any of it: a game that lost the
// focus pauses and reads near zero.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/largest_level.h"
#include "content/content.h"
#include "engine/core/log.h"

extern char** environ;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// User and system CPU seconds of every thread of the process.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  // Fields after the name start at the third (state); utime and stime are the 14th and 15th.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stod(f);
    if (i == 15) stime = std::stod(f);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident set so far, in MiB.
double PeakMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

// The output of a shell command.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Finds the program's window by its process and gives it the focus; false if no window showed.
bool Focus(pid_t pid) {
  std::string window = Shell("timeout 30 xdotool search --sync --onlyvisible --pid " +
                             std::to_string(pid) + " 2>/dev/null | head -n1");
  while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
  if (window.empty()) return false;
  return std::system(
             ("timeout 30 xdotool windowfocus --sync " + window + " 2>/dev/null").c_str()) == 0;
}

// The pauses the input log holds so far, and whether the last one is still on.
struct PauseState {
  int pauses = 0;
  bool paused = false;
};
PauseState ReadPauses(const std::string& log) {
  std::ifstream in(log);
  PauseState state;
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 6 && line.compare(line.size() - 6, 6, " pause") == 0) {
      ++state.pauses;
      state.paused = true;
    } else if (line.size() > 7 && line.compare(line.size() - 7, 7, " resume") == 0) {
      state.paused = false;
    }
  }
  return state;
}

struct Sample {
  double peakAt2 = 0, peakAtEnd = 0, idlePercent = 0;
  bool focused = false;  // the window had the focus, and the game ran unpaused, throughout
};

// Runs the program with `extra` arguments; measures CPU from 5 s to 5 + `seconds` s.
bool Run(const std::vector<std::string>& extra, double seconds, Sample& out) {
  const char* binary = std::getenv("RAILSLIDE_BENCH_BINARY");
  const std::string log = "/tmp/railslide-program-bench-input.log";
  std::vector<std::string> args = {binary ? binary : RAILSLIDE_BINARY,
                                   "--data-dir",
                                   "/tmp/railslide-program-bench",
                                   "--seed",
                                   "7",
                                   "--input-log",
                                   log};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return false;
  const auto launched = std::chrono::steady_clock::now();
  const bool focused = Focus(pid);
  std::this_thread::sleep_until(launched + std::chrono::seconds(2));
  out.peakAt2 = PeakMiB(pid);
  // The scene's opening (fades, the board building, the rider's first run) is over by then.
  std::this_thread::sleep_until(launched + std::chrono::seconds(5));
  const PauseState before = ReadPauses(log);
  const double cpu0 = CpuSeconds(pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu1 = CpuSeconds(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out.peakAtEnd = PeakMiB(pid);
  out.idlePercent = 100.0 * (cpu1 - cpu0) / wall;
  const PauseState after = ReadPauses(log);
  out.focused = focused && !before.paused && after.pauses == before.pauses;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  return cpu0 >= 0 && cpu1 >= 0 && out.peakAt2 > 0;
}

}  // namespace

// program_bench [runs] [level]: level is 1-based, by default the largest shipped level (the last
// of equal size). $RAILSLIDE_BENCH_BINARY runs another build of the program, to compare two builds
// run by run.
int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::string level = argc > 2 ? argv[2] : "";
  if (level.empty()) {
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    if (!railslide::LoadGameContent({.synthesiseMusic = false}).ok) return 1;
    level = std::to_string(bench::LargestLevel(true) + 1);
  }
  std::vector<double> menuCpu, boardCpu, peak2, peakPlay;
  for (int r = 0; r < runs; ++r) {
    Sample menu, board, play;
    if (!Run({}, 10, menu) || !Run({"--level", level}, 10, board) ||
        !Run({"--autoplay"}, 30, play)) {
      std::fprintf(stderr, "program_bench: railslide did not run\n");
      return 1;
    }
    if (!menu.focused || !board.focused) {
      std::fprintf(stderr,
                   "program_bench: the window did not keep the focus (the game paused), so the "
                   "idle figure would read near zero; is a window manager or another program "
                   "taking it?\n");
      return 1;
    }
    std::printf(
        "run %d: idle menu %5.1f %%  idle level %s %5.1f %%  peak RSS at 2 s %5.1f MiB  after 30 s "
        "of play %5.1f MiB\n",
        r + 1, menu.idlePercent, level.c_str(), board.idlePercent, menu.peakAt2, play.peakAtEnd);
    std::fflush(stdout);
    menuCpu.push_back(menu.idlePercent);
    boardCpu.push_back(board.idlePercent);
    peak2.push_back(menu.peakAt2);
    peakPlay.push_back(play.peakAtEnd);
  }
  std::printf(
      "median of %d: idle menu %.1f %% of one core, idle level %s %.1f %%, peak RSS at 2 s %.1f "
      "MiB, after 30 s of play %.1f MiB\n",
      runs, Median(menuCpu), level.c_str(), Median(boardCpu), Median(peak2), Median(peakPlay));
  return 0;
}
