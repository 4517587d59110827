// The railslide program: command line, then the window (or the headless runner) and the frame loop.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/options.h"
#include "app/scenes.h"
#ifndef __EMSCRIPTEN__
#include "app/cli_options.h"
#endif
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

// Exit code for a command line that cannot be used; failures while starting return 1 instead.
constexpr int kUsageError = 2;

using railslide::Options;

// Returns the exit code so that callers can print and leave in one statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "railslide: %s (see --help)\n", message.c_str());
  return kUsageError;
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
      return "RAILSLIDE_LOG must be info, warning or error (got \"" + railslide::Shown(v) + "\")";
    }
  }
  if (quiet) least = engine::LogLevel::Warning;
  engine::Log::SetMinimumLevel(least);
  return {};
}

// 0 when the first scene runs, else the exit code.
int StartScenes(engine::Engine& engine, const Options& o) {
  // Before any scene is built, so every label starts in the player's language.
  engine::LanguageChoice::Apply();
  // Has to precede the loading of a scene, since the advertising wrapper reads its key once, when
  // it is created. Without the option the setting is left alone.
  if (!o.adAppKey.empty()) engine::AdSettings::SetAppKey(o.adAppKey);
  const railslide::SceneSetup setup = railslide::RegisterScenes(engine, o.demo, !o.headless);
  if (!setup.ok) {
    std::fprintf(stderr, "railslide: %s\n", setup.error.c_str());
    return 1;
  }
  // Skipped when the count is 0, so an unknown number of levels does not refuse every --level. The
  // demo ignores the option.
  if (o.level && !o.demo && setup.levelsCount > 0 && *o.level > setup.levelsCount) {
    std::fprintf(stderr, "railslide: --level must be from 1 to %d (got %d) (see --help)\n",
                 setup.levelsCount, *o.level);
    return kUsageError;
  }
  std::string first = setup.firstScene;
  // --demo overrides every choice here. A code or the daily puzzle was already opened in main, so
  // the game scene needs no level number for them.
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
  // Comes after the load, so autoplay starts with the game scene in place.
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
  // The level file and the sounds are made while the window and its context open.
  if (!o.demo) so.startBesideWindow = railslide::PrepareContentAhead;
  std::string error;
  if (!platform.Open(so, error)) {
    std::fprintf(stderr, "railslide: %s\n", error.c_str());
    return 1;
  }
  engine::sdl::PageMark("window");
  if (const int code = StartScenes(engine, o)) return code;
  engine::sdl::PageMark("scene");
  platform.AfterFirstFrame(railslide::FinishContent);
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
  Options o;
#ifdef __EMSCRIPTEN__
  // The page's query string is the command line; CLI11's setting up of every option cost a
  // slow phone a tenth of a second before the first frame.
  if (const auto problem = railslide::ReadArgumentsByHand(argc, argv, o))
    return UsageError(*problem);
#else
  CLI::App app{"Railslide: a 3-D sliding-rail puzzle game.", "railslide"};
  app.set_version_flag("--version", std::string("railslide ") + RAILSLIDE_VERSION);
  railslide::AddCliOptions(app, o);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  railslide::NoteGivenOptions(app, o);
#endif
  if (const auto problem = railslide::Validate(o)) return UsageError(*problem);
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
