// The railslide program: command line, then the window (or the headless runner) and the frame loop.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include <CLI/CLI.hpp>

#include "app/scenes.h"
#include "board/level_code.h"
#include "content/content.h"
#include "engine/ads/ad_service.h"
#include "engine/audio/audio.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/backend/sdl/sdl_page.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/backend/sdl/text_rasterizer.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/heap.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/framework/language_choice.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings.h"
#include "engine/ui/layout_dump.h"
#include "engine/ui/ui_system.h"
#include "flow/code_play.h"
#include "progress/save_notices.h"

namespace {

constexpr int kUsageError = 2;

struct Options {
  std::string dataDir;
  std::string size = "540x960";
  bool fullscreen = false;
  std::string seedText;
  std::optional<uint64_t> seed;
  bool dev = false;
  bool headless = false;
  std::string framesText;
  std::optional<int64_t> frames;
  std::string screenshot;
  std::string dumpLayout;
  std::string dtText;
  std::optional<double> dt;
  std::string inputLog;
  bool reportFirstFrame = false;
  bool demo = false;
  std::string levelText;
  std::optional<int> level;
  std::string code;
  bool codeGiven = false;
  bool dataDirGiven = false;
  bool autoplay = false;
  bool showBest = false;
  bool daily = false;
  std::string adAppKey;
  std::string renderScaleText;
  std::optional<double> renderScale;
  bool quiet = false;
  bool verbose = false;
  int width = 540, height = 960;
};

int UsageError(const std::string& message) {
  std::fprintf(stderr, "railslide: %s (see --help)\n", message.c_str());
  return kUsageError;
}

// Option text goes into one-line messages; keep it short.
std::string Shown(const std::string& text) {
  return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// Digits only, in range: CLI11 would take "9223372036854775808" and run for ever.
bool WholeNumber(const std::string& text, int64_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && text[0] != '+' &&
         text[0] != '-';
}

// RAILSLIDE_LOG sets the least level of log line shown; --quiet and --verbose win over it.
std::string ApplyLogLevel(bool quiet, bool verbose) {
  engine::LogLevel least = engine::LogLevel::Info;
  const char* env = std::getenv("RAILSLIDE_LOG");
  if (env && *env && !quiet && !verbose) {
    const std::string v = env;
    if (v == "warning") {
      least = engine::LogLevel::Warning;
    } else if (v == "error") {
      least = engine::LogLevel::Error;
    } else if (v != "info") {
      return "RAILSLIDE_LOG must be info, warning or error (got \"" + Shown(v) + "\")";
    }
  }
  if (quiet) least = engine::LogLevel::Warning;
  engine::Log::SetMinimumLevel(least);
  return {};
}

// Checks what CLI11 cannot: the shape of --size, ranges, and option combinations.
std::optional<std::string> Validate(Options& o) {
  static const std::regex sizePattern(R"(^\s*(\d{1,5})\s*[xX]\s*(\d{1,5})\s*$)");
  std::smatch m;
  if (!std::regex_match(o.size, m, sizePattern))
    return "--size must be WIDTHxHEIGHT, like 540x960 (got \"" + o.size + "\")";
  o.width = std::stoi(m[1]);
  o.height = std::stoi(m[2]);
  if (o.width < 16 || o.height < 16 || o.width > 16384 || o.height > 16384) {
    return "--size must be between 16x16 and 16384x16384 (got " + o.size + ")";
  }
  if (!o.seedText.empty()) {
    // By hand: a minus sign must be refused, not wrapped round into a huge seed.
    static const std::regex digits(R"(^\d{1,20}$)");
    errno = 0;
    const unsigned long long v =
        std::regex_match(o.seedText, digits) ? std::strtoull(o.seedText.c_str(), nullptr, 10) : 0;
    if (!std::regex_match(o.seedText, digits) || errno == ERANGE) {
      return "--seed must be a whole number from 0 to 18446744073709551615 (got \"" + o.seedText +
             "\")";
    }
    o.seed = static_cast<uint64_t>(v);
  }
  if (!o.framesText.empty()) {
    int64_t v = 0;
    if (!WholeNumber(o.framesText, v) || v < 1)
      return "--frames must be a whole number from 1 to 9223372036854775807 (got \"" +
             Shown(o.framesText) + "\")";
    o.frames = v;
  }
  if (!o.dtText.empty()) {
    const char* text = o.dtText.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !(v > 0 && v <= 1))
      return "--dt must be a number of seconds, more than 0 and at most 1 (got " + Shown(o.dtText) +
             ")";
    o.dt = v;
  }
  if (o.headless && !o.frames)
    return "--headless needs --frames N: without a window nothing else ends the run";
  if (!o.levelText.empty()) {
    int64_t v = 0;
    if (!WholeNumber(o.levelText, v) || v < 1 || v > 1000000)
      return "--level must be a level number, 1 or more (got " + Shown(o.levelText) + ")";
    o.level = static_cast<int>(v);
  }
  if (o.codeGiven && (o.level || o.autoplay))
    return "--code plays one level and cannot be used with --level or --autoplay";
  if (o.daily && (o.codeGiven || o.level))
    return "--daily plays today's puzzle and cannot be used with --level or --code";
  if (o.showBest && !o.autoplay) return "--show-best needs --autoplay";
  if (o.quiet && o.verbose) return "--quiet and --verbose cannot be used together";
  if (o.dataDirGiven && o.dataDir.empty())
    return "--data-dir must name a folder (got an empty name)";
  if (!o.renderScaleText.empty()) {
    const char* text = o.renderScaleText.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !(v >= 0.25 && v <= 1))
      return "--render-scale must be a number from 0.25 to 1 (got " + Shown(o.renderScaleText) +
             ")";
    o.renderScale = v;
  }
  if (!o.screenshot.empty()) {
    if (o.headless) return "--screenshot needs a window and cannot be used with --headless";
    const std::filesystem::path p(o.screenshot);
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".png") return "--screenshot must name a .png file (got \"" + o.screenshot + "\")";
    const std::filesystem::path dir = p.parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
      return "--screenshot folder does not exist: " + dir.string();
    }
  }
  if (!o.dumpLayout.empty()) {
    const std::filesystem::path p(o.dumpLayout);
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".json")
      return "--dump-layout must name a .json file (got \"" + Shown(o.dumpLayout) + "\")";
    const std::filesystem::path dir = p.parent_path();
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec))
      return "--dump-layout folder does not exist: " + dir.string();
  }
  if (!o.dataDir.empty()) {
    std::error_code ec;
    const std::filesystem::path d(o.dataDir);
    if (std::filesystem::exists(d, ec) && !std::filesystem::is_directory(d, ec)) {
      return "--data-dir is not a folder: " + o.dataDir;
    }
    std::filesystem::create_directories(d, ec);
    if (ec) return "--data-dir cannot be created: " + o.dataDir + ": " + ec.message();
  }
  return std::nullopt;
}

// 0 when the first scene runs, else the exit code.
int StartScenes(engine::Engine& engine, const Options& o) {
  // Before any scene is built, so every label starts in the player's language.
  engine::LanguageChoice::Apply();
  if (!o.adAppKey.empty()) engine::AdSettings::SetAppKey(o.adAppKey);
  const railslide::SceneSetup setup = railslide::RegisterScenes(engine, o.demo, !o.headless);
  if (!setup.ok) {
    std::fprintf(stderr, "railslide: %s\n", setup.error.c_str());
    return 1;
  }
  if (o.level && !o.demo && setup.levelsCount > 0 && *o.level > setup.levelsCount) {
    std::fprintf(stderr, "railslide: --level must be from 1 to %d (got %d) (see --help)\n",
                 setup.levelsCount, *o.level);
    return kUsageError;
  }
  std::string first = setup.firstScene;
  if ((o.codeGiven || o.daily) && !o.demo) {
    first = railslide::GameSceneName();
  } else if (o.level && !o.demo) {
    // Straight into the game scene at that level (1-based, as players count).
    engine::Settings::SetInt(engine::SettingKey::CurrentLevel, *o.level - 1);
    first = railslide::GameSceneName();
  } else if (o.autoplay && !o.demo) {
    first = railslide::GameSceneName();
  }
  if (!engine.LoadSceneNow(first)) {
    std::fprintf(stderr, "railslide: the first scene \"%s\" could not be loaded\n", first.c_str());
    return 1;
  }
  if (o.autoplay && !o.demo) railslide::StartAutoplay(engine, o.showBest);
  return 0;
}

// After the last frame, where the window tests and the layout checks read the interface.
int DumpLayout(engine::Engine& engine, const Options& o) {
  if (o.dumpLayout.empty()) return 0;
  const engine::LayoutSnapshot snapshot = engine::SnapshotLayout(
      engine.Ui(), engine.Input().ScreenWidth(), engine.Input().ScreenHeight());
  const engine::FileResult written =
      engine::WriteFileAtomic(o.dumpLayout, engine::LayoutJson(snapshot));
  if (written.ok) return 0;
  std::fprintf(stderr, "railslide: --dump-layout: %s\n", written.error.c_str());
  return 1;
}

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) {
  stopRequested = 1;
}

int RunHeadless(engine::Engine& engine, const Options& o) {
  // As the window does on a quit request: the run ends after its frame, and main saves.
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  engine.Input().SetScreenSize(o.width, o.height);
  // No window, but the same fonts: the interface lays itself out as it would on screen.
  const engine::sdl::StandaloneFonts fonts(engine);
  if (const int code = StartScenes(engine, o)) return code;
  engine::HeadlessRunner runner(engine, o.dt.value_or(1.0 / 30.0));
  engine::HeadlessMixer mixer;
  for (int64_t i = 0; i < *o.frames && !stopRequested; ++i) {
    runner.Step();
    engine.Audio().Feed(mixer);
  }
  return DumpLayout(engine, o);
}

int RunWindow(engine::Engine& engine, const Options& o) {
  engine::sdl::SdlOptions so;
  so.width = o.width;
  so.height = o.height;
  // The player's last choice (F11 or the settings), unless this is a batch run for a screenshot.
  so.fullscreen = o.fullscreen || (o.screenshot.empty() && engine::PlayerOptions::Fullscreen());
#ifdef __EMSCRIPTEN__
  so.fullscreen = false;  // a page goes full screen only from a press
#endif
  so.frames = o.frames.value_or(0);
  so.fixedDt = o.dt.value_or(0);
  so.screenshot = o.screenshot;
  so.inputLog = o.inputLog;
  so.reportFirstFrame = o.reportFirstFrame;
  so.renderScale = o.renderScale.value_or(0);
#ifndef __EMSCRIPTEN__
  // The page has its own icons.
  if (const std::string content = railslide::ContentFolder(); !content.empty())
    so.iconPath = content + "/icon.png";
#endif
  if (!so.screenshot.empty()) {
    // A screenshot run is a batch job: as fast as it goes, at least one frame.
    so.pace = false;
    if (so.frames < 1) so.frames = 1;
  }
#ifdef __EMSCRIPTEN__
  // The page runs the frames after main has returned.
  engine::sdl::SdlPlatform& platform = *new engine::sdl::SdlPlatform(engine);
#else
  engine::sdl::SdlPlatform platform(engine);
#endif
  std::string error;
  if (!platform.Open(so, error)) {
    std::fprintf(stderr, "railslide: %s\n", error.c_str());
    return 1;
  }
  engine::sdl::PageMark("window");
  if (const int code = StartScenes(engine, o)) return code;
  engine::sdl::PageMark("scene");
  const int code = platform.Run();
#ifndef __EMSCRIPTEN__
  if (code == 0) return DumpLayout(engine, o);
#endif
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  engine::ShareOneHeap();
  engine::sdl::PageMark("main");
  CLI::App app{"Railslide: a 3-D sliding-rail puzzle game.", "railslide"};
  app.set_version_flag("--version", std::string("railslide ") + RAILSLIDE_VERSION);
  Options o;
  app.add_option("--data-dir", o.dataDir,
                 "Folder for the save file and preferences (created if missing)")
      ->type_name("DIR");
  app.add_option("--size", o.size, "Window size in pixels, WIDTHxHEIGHT")
      ->type_name("WxH")
      ->capture_default_str();
  app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
  app.add_option("--seed", o.seedText,
                 "Seed for the random generator, 0 or more (default: from the clock)")
      ->type_name("N");
  app.add_flag("--dev", o.dev, "Development build: frame-rate overlay and developer panel");
  app.add_flag("--headless", o.headless,
               "No window: fixed steps and a silent mixer (needs --frames)");
  app.add_option("--frames", o.framesText, "Stop after N frames")->type_name("N");
  app.add_option("--screenshot", o.screenshot, "Write the last frame to FILE.png, then exit")
      ->type_name("FILE.png");
  app.add_option("--dt", o.dtText, "Fixed frame time in seconds, for reproducible runs")
      ->type_name("SECONDS");
  app.add_option("--level", o.levelText, "Open the game at level N (1 is the first)")
      ->type_name("N");
  app.add_option("--code", o.code,
                 "Play the level a level code holds; its stars are kept apart from the campaign's")
      ->type_name("CODE");
  app.add_flag("--autoplay", o.autoplay,
               "Play every level with the solver's moves, one line per level");
  app.add_flag("--daily", o.daily, "Play today's daily puzzle");
  app.add_option("--render-scale", o.renderScaleText,
                 "Draw the 3-D scene at this fraction of the window's pixels, 0.25 to 1, under a "
                 "sharp interface "
                 "(default: the render_scale preference, else 1)")
      ->type_name("FRACTION");
  app.add_option("--ad-app-key", o.adAppKey,
                 "App key for the advertising service (else $RAILSLIDE_AD_APP_KEY)")
      ->type_name("KEY");
  app.add_flag("--quiet", o.quiet,
               "Log warnings and errors only (else $RAILSLIDE_LOG: info, warning or error)");
  app.add_flag("--verbose", o.verbose, "Log everything, information lines included (the default)");
  // For the window tests and benchmarks only.
  app.add_option("--dump-layout", o.dumpLayout,
                 "After the last frame, write every shown element's rectangle to FILE.json")
      ->group("");
  app.add_option("--input-log", o.inputLog, "Write the input the engine sees to FILE")->group("");
  app.add_flag("--show-best", o.showBest,
               "With --autoplay: replay the optimal line at the first level's result")
      ->group("");
  app.add_flag("--demo", o.demo, "Open the renderer demonstration instead of the game")->group("");
  app.add_flag("--report-first-frame", o.reportFirstFrame,
               "Print first-frame when the first frame is shown, frames-drawn N each second")
      ->group("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  o.dataDirGiven = app.count("--data-dir") > 0;
  o.codeGiven = app.count("--code") > 0;
  if (const auto problem = Validate(o)) return UsageError(*problem);
  if (const std::string problem = ApplyLogLevel(o.quiet, o.verbose); !problem.empty())
    return UsageError(problem);

#ifdef __EMSCRIPTEN__
  // The page runs the frames after main has returned.
  engine::Engine& engine = *new engine::Engine;
#else
  engine::Engine engine;
#endif
  engine::Time::SetDevelopmentBuild(o.dev);
  engine::Random::Seed(o.seed.value_or(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
  if (!o.dataDir.empty()) engine::DataFolder::SetOverride(o.dataDir);
  if (const std::string busy = railslide::ClaimDataFolder(); !busy.empty())
    std::fprintf(stderr, "railslide: %s\n", busy.c_str());
  // Before the window opens, so a mistyped code is all the player sees.
  if (o.codeGiven && !o.demo) {
    if (const std::string error = railslide::OpenLevelCode(o.code); !error.empty()) {
#ifdef __EMSCRIPTEN__
      // A link's code: the page must still open the game, so the menu opens, saying why on the
      // screen and in full in the console.
      std::fprintf(stderr, "railslide: --code: %s; the menu opens instead\n", error.c_str());
      railslide::SaveNotices::Post(
          railslide::CodeRefusalMsgid(railslide::DecodeLevel(o.code).fault));
      o.codeGiven = false;
#else
      return UsageError("--code: " + error);
#endif
    }
  }
  if (o.daily && !o.demo) {
    if (const std::string error = railslide::OpenDailyPuzzle(); !error.empty()) {
      std::fprintf(stderr, "railslide: --daily: %s\n", error.c_str());
      return 1;
    }
  }
  const int code = o.headless ? RunHeadless(engine, o) : RunWindow(engine, o);
  railslide::SaveOnExit();
  return code;
}
