// Frame-time harness for the renderer: the demo scene drawn in this process at 540 x 960 and
// 1080 x 1920, then the railslide program started afresh to time its first frame and read its
// peak resident memory. Figures go to stdout; nothing here passes or fails on speed.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

bool FrameTimes(int width, int height, int frames) {
  engine::Engine engine;
  engine::sdl::SdlPlatform platform(engine);
  engine::sdl::SdlOptions options;
  options.width = width;
  options.height = height;
  options.pace = false;
  std::string error;
  if (!platform.Open(options, error)) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return false;
  }
  railslide::RegisterDemoScene(engine);
  engine.LoadSceneNow(railslide::kDemoSceneName);
  // Warm up: uploads, shader compiles, text rasterisation.
  for (int i = 0; i < 20; ++i) platform.Frame(1.0 / 30.0);
  platform.Finish();
  const uint64_t rastersBefore = platform.TextRasterizations();
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    platform.Frame(1.0 / 30.0);
    platform.Finish();
    times.push_back(Ms(Clock::now() - start));
  }
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("frame %4dx%-4d  mean %6.2f ms  median %6.2f ms  p95 %6.2f ms  (%d frames; labels rasterised while timed: %llu)\n",
              width, height, sum / static_cast<double>(times.size()), Percentile(times, 0.5), Percentile(times, 0.95),
              frames, static_cast<unsigned long long>(platform.TextRasterizations() - rastersBefore));
  std::printf("      %s\n", platform.GlDescription().c_str());
  return true;
}

// Starts railslide, waits for the line it prints once the first frame is on screen, lets it run
// to the end, and reads its peak resident set from the kernel.
bool Startup(const std::string& size, int runs) {
  std::vector<double> firstFrame;
  long peakKb = 0;
  std::string peaks;
  for (int i = 0; i < runs; ++i) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    std::vector<std::string> args = {RAILSLIDE_BINARY, "--demo", "--report-first-frame", "--frames", "90",
                                     "--size", size, "--data-dir", "/tmp/railslide-bench"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return false;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    std::string out;
    char buf[256];
    double at = -1;
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) {
      out.append(buf, static_cast<size_t>(n));
      if (at < 0 && out.find("first-frame") != std::string::npos) at = Ms(Clock::now() - start);
    }
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (at < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "render_bench: railslide did not show a frame (status %d)\n", status);
      return false;
    }
    firstFrame.push_back(at);
    peakKb = std::max(peakKb, usage.ru_maxrss);
    peaks += " " + std::to_string(usage.ru_maxrss / 1024);
  }
  std::printf("program %-9s  first frame: median %6.1f ms, best %6.1f ms (%d starts)  peak RSS %.1f MiB (runs:%s MiB)\n",
              size.c_str(), Percentile(firstFrame, 0.5), Percentile(firstFrame, 0.0), runs,
              static_cast<double>(peakKb) / 1024.0, peaks.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The software renderer's figures; a window of 1080 x 1920 does not fit most virtual screens,
  // so without a display (or with RAILSLIDE_BENCH_OFFSCREEN=1) SDL's offscreen driver is used.
  if (!std::getenv("DISPLAY") || std::getenv("RAILSLIDE_BENCH_OFFSCREEN")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  std::printf("video driver: %s\n", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "x11");
  // Children first: a child's peak resident set starts from its parent's, so the parent must
  // still be small when it starts them.
  bool ok = Startup("540x960", 5) && Startup("1080x1920", 3);
  ok = ok && FrameTimes(540, 960, frames) && FrameTimes(1080, 1920, frames / 2);
  return ok ? 0 : 1;
}
