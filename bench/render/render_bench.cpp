// Frame-time harness for the real game: the menu and the largest level drawn in this process at
// 540 x 960 and 1080 x 1920 (wall and CPU time per frame), the largest level still and with a tile
// slid back and forth without pause, then the railslide program started afresh to time its first
// frame. Figures go to stdout; nothing here passes or fails on speed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "board/scene/level_controller.h"
#include "content/content.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/framework/settings.h"
#include "flow/scene_progress.h"

#include "bench/support/largest_level.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of every thread of this process (the software rasteriser's included), in ms.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// A player's key, pressed as soon as the board takes one (an SDL key event, read as the window's
// own); the same tile goes back and forth, and a direction the board refuses (no tile there)
// gives way to the next.
class Slider {
 public:
  void Press() {
    // Looked up once, in the untimed warm-up: the scene stays the same while timed.
    if (!board_) board_ = railslide::FindInScene<railslide::LevelController>();
    const railslide::LevelController* board = board_;
    pressed_ = board && board->AtRest() && !board->Solved();
    if (!pressed_) return;
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = kKeys[next_];
      e.key.keysym.sym = SDL_GetKeyFromScancode(kKeys[next_]);
      SDL_PushEvent(&e);
    }
  }
  // After the frame: whether the press started a slide.
  bool Started() {
    if (!pressed_) return false;
    pressed_ = false;
    const bool started = board_ && board_->Sliding();
    next_ = started ? (next_ + 2) % 4 : (next_ + 1) % 4;  // back again, or the next direction
    return started;
  }

 private:
  static constexpr SDL_Scancode kKeys[4] = {SDL_SCANCODE_LEFT, SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT,
                                            SDL_SCANCODE_DOWN};
  const railslide::LevelController* board_ = nullptr;
  int next_ = 0;
  bool pressed_ = false;
};

// level < 0: the menu. Every frame is drawn (pacing off), whether or not anything moved.
bool FrameTimes(int width, int height, int level, int frames, const char* renderScale,
                bool slide = false) {
  engine::Engine engine;
  engine::sdl::SdlPlatform platform(engine);
  engine::sdl::SdlOptions options;
  options.width = width;
  options.height = height;
  options.pace = false;
  options.fixedDt = 1.0 / 30.0;
  if (renderScale) options.renderScale = std::atof(renderScale);
  std::string error;
  if (!platform.Open(options, error)) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return false;
  }
  railslide::RegisterGameScenes(engine);
  if (level >= 0) engine::Settings::SetInt(engine::SettingKey::CurrentLevel, level);
  engine.LoadSceneNow(level >= 0 ? "Main" : railslide::FirstSceneName());
  // Warm up: uploads, shader compiles, text rasterisation, the scene's opening fades.
  Slider slider;
  for (int i = 0; i < 90; ++i) {
    if (slide && i >= 60) slider.Press();
    platform.Frame(1.0 / 30.0);
    slider.Started();
  }
  platform.Finish();
  const uint64_t rastersBefore = platform.TextRasterizations();
  std::vector<double> times, cpu;
  int slides = 0;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    const double cpuStart = CpuMs();
    if (slide) slider.Press();
    platform.Frame(1.0 / 30.0);
    if (slider.Started()) ++slides;
    platform.Finish();
    times.push_back(Ms(Clock::now() - start));
    cpu.push_back(CpuMs() - cpuStart);
  }
  const std::string what =
      (level >= 0 ? "level " + std::to_string(level + 1) : std::string("menu")) +
      (slide ? " sliding" : "");
  std::printf(
      "%-17s %4dx%-4d  wall median %6.2f ms  p95 %6.2f ms   cpu median %6.2f ms  p95 %6.2f ms  "
      "(%d frames, %d slides; labels rasterised while timed: %llu)\n",
      what.c_str(), width, height, Percentile(times, 0.5), Percentile(times, 0.95),
      Percentile(cpu, 0.5), Percentile(cpu, 0.95), frames, slides,
      static_cast<unsigned long long>(platform.TextRasterizations() - rastersBefore));
  if (slide && slides == 0) {
    std::fprintf(stderr, "render_bench: level %d took no slide\n", level + 1);
    return false;
  }
  return true;
}

// Starts railslide, waits for the line it prints once the first frame is on screen.
bool FirstFrame(const std::string& size, int runs) {
  std::vector<double> firstFrame;
  for (int i = 0; i < runs; ++i) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    std::vector<std::string> args = {
        RAILSLIDE_BINARY, "--report-first-frame", "--frames", "30", "--size", size,
        "--data-dir",     "/tmp/railslide-bench"};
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
    waitpid(pid, &status, 0);
    if (at < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "render_bench: railslide did not show a frame (status %d)\n", status);
      return false;
    }
    firstFrame.push_back(at);
  }
  std::printf("program %-9s  first frame: median %6.1f ms, best %6.1f ms (%d starts)\n",
              size.c_str(), Percentile(firstFrame, 0.5), Percentile(firstFrame, 0.0), runs);
  return true;
}

}  // namespace

// render_bench [frames] [render scale]
int main(int argc, char** argv) {
  // A window of 1080 x 1920 does not fit most virtual screens, so without a display (or with
  // RAILSLIDE_BENCH_OFFSCREEN=1) SDL's offscreen driver is used.
  if (!std::getenv("DISPLAY") || std::getenv("RAILSLIDE_BENCH_OFFSCREEN"))
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
  const char* renderScale = argc > 2 ? argv[2] : nullptr;
  std::printf("video driver: %s\n",
              std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "x11");
  bool ok = FirstFrame("540x960", 5);

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "railslide-render-bench";
  std::filesystem::remove_all(dir);
  engine::DataFolder::SetOverride(dir.string());
  engine::Preferences::Reload();
  engine::Random::Seed(3);
  // The music plays on the audio thread, not in the frame: it is left out here.
  if (!railslide::LoadGameContent({.synthesiseMusic = false}).ok) return 1;
  const int32_t largest = bench::LargestLevel(true);
  const railslide::Level& l = railslide::GameLevels().GetLevel(largest);
  std::printf("largest level: %d (%d x %d)\n", largest + 1, l.size.x, l.size.y);
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
    // Level 16 is a mid-game board the frame-time goal names besides the largest.
    ok = ok && FrameTimes(w, h, -1, frames, renderScale) &&
         FrameTimes(w, h, 15, frames, renderScale) &&
         FrameTimes(w, h, largest, frames, renderScale) &&
         FrameTimes(w, h, largest, frames, renderScale, true);
  }
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
