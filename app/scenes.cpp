// Scene registration: the game's scenes, or the renderer demonstration the window tests open.
#include "app/scenes.h"

#include <future>

#include "app/demo_scene.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "content/content.h"
#include "content/sounds.h"
#include "devtools/auto_player.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
#include "flow/daily_play.h"
#include "flow/hint_controller.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define RAILSLIDE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define RAILSLIDE_EXPORT
#endif

#include "progress/save_notices.h"
#include "progress/save_script.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace railslide {
namespace {
std::future<PreparedContent>& ContentAhead() {
  static std::future<PreparedContent> ahead;
  return ahead;
}

bool& SoundsPending() {
  static bool pending = false;
  return pending;
}
}  // namespace

void PrepareContentAhead() {
#ifndef __EMSCRIPTEN__
  // The browser build may have no threads: there the content is read when the scenes register.
  ContentAhead() = std::async(std::launch::async, PrepareGameContent, true);
#endif
}

SceneSetup RegisterScenes(engine::Engine& engine, bool demo, bool sound) {
  SceneSetup setup;
  if (demo) {
    RegisterDemoScene(engine);
    setup.firstScene = kDemoSceneName;
    setup.ok = true;
    return setup;
  }
  std::future<PreparedContent>& ahead = ContentAhead();
#ifdef __EMSCRIPTEN__
  // No sound plays before the first frame, and the sounds are most of a slow phone's content
  // making: they come after it (FinishContent).
  const bool soundsNow = false;
#else
  const bool soundsNow = true;
#endif
  const ContentResult content = LoadGameContent(
      {.synthesiseMusic = sound}, ahead.valid() ? ahead.get() : PrepareGameContent(soundsNow));
  if (!content.ok) {
    setup.error = "cannot load the game's content: " + content.error;
    return setup;
  }
  SoundsPending() = !soundsNow;
  RegisterGameScenes(engine);
  setup.firstScene = FirstSceneName();
  setup.levelsCount = GameLevels().LevelsCount();
  setup.ok = true;
  return setup;
}

void FinishContent() {
  if (!SoundsPending()) return;
  SoundsPending() = false;
  sounds::RegisterSoundBank();
}

std::string GameSceneName() {
  return "Main";
}

std::string OpenLevelCode(const std::string& code) {
  return CodePlay::Open(code);
}

void StartAutoplay(engine::Engine& engine, bool showBest) {
  engine.ActiveScene().CreateNode("Autoplay")->AddComponent<AutoPlayer>()->showBest = showBest;
}

std::string OpenDailyPuzzle() {
  std::string error;
  if (!DailyPlay::Prepare(TodayUtc(), &error)) return error;
  return "";
}

std::string ClaimDataFolder() {
  std::string error;
#ifdef __EMSCRIPTEN__
  // Each tab has its own memory file system, where a lock file holds nothing back and no write is
  // cut off half way (one runs to its end before the page copies the folder out), so the page's
  // lock for the origin, taken before main runs, is the whole claim. Going through the folder
  // cost a slow phone 30 ms before the first frame.
  // clang-format off
  if (EM_ASM_INT(return Module.railslideHoldsLock === false ? 0 : 1) != 0) return {};
  // clang-format on
  error = "the data folder is held by another tab of the game";
#else
  if (const std::string folder = engine::DataFolder::Path();
      engine::DataFolder::Lock(folder, &error)) {
    // Every file the game keeps there; a run killed mid-write leaves "<name>.tmp-XXXXXX".
    static const std::string kKept[] = {"gameData.sv", "gameData-recovered.sv", "preferences.txt",
                                        "code-stars.json", "my-levels.json"};
    if (const int removed = engine::DataFolder::RemoveLeftovers(folder, kKept))
      engine::Log::Info("Data folder " + folder + ": removed " + std::to_string(removed) +
                        " temporary files that interrupted writes left");
    return {};
  }
#endif
  engine::DataFolder::SetWritesAllowed(false);
  SaveNotices::Post(kSecondCopyNotice);
  return error + "; this copy plays without saving";
}

void SaveOnExit() {
  SaveScript::SaveAllLive();
}

}  // namespace railslide

namespace {
// The active scene's node at `path` while it is shown; null when missing or hidden.
const engine::Node* ShownNode(const char* path) {
  engine::Engine* running = engine::Engine::CurrentOrNull();
  const engine::Node* node = running && path ? running->ActiveScene().Find(path) : nullptr;
  return node && node->ActiveInHierarchy() ? node : nullptr;
}
}  // namespace

// A null code is treated as an empty one. The code is opened before the engine is touched, so a
// refused code leaves the running scene alone; with no engine yet, an accepted code waits for the
// next game scene and the result is still 0.
extern "C" RAILSLIDE_EXPORT int railslide_open_code(const char* code) {
  const std::string error = railslide::OpenLevelCode(code ? code : "");
  if (!error.empty()) {
    engine::Log::Error(error);
    return 1;
  }
  if (engine::Engine* running = engine::Engine::CurrentOrNull())
    running->LoadScene(railslide::GameSceneName());
  return 0;
}

// Where a node of the active scene stands, for the browser test to press the buttons the layout
// places: "minX minY maxX maxY screenWidth screenHeight" in screen pixels (y up), or "" when the
// node is missing or hidden. The path is the layout dump's id.
extern "C" RAILSLIDE_EXPORT const char* railslide_node_rect(const char* path) {
  static std::string answer;
  answer.clear();
  const engine::Node* node = ShownNode(path);
  const auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return answer.c_str();
  const engine::ScreenRect r = rect->GetScreenRect();
  const engine::InputState& input = engine::Engine::CurrentOrNull()->Input();
  for (float v : {r.min.x, r.min.y, r.max.x, r.max.y, static_cast<float>(input.ScreenWidth()),
                  static_cast<float>(input.ScreenHeight())})
    answer += std::to_string(v) + " ";
  return answer.c_str();
}

// What a shown node says, for the browser test to read a caption: its own text, else its
// "Caption" child's; "" when it is missing, hidden or says nothing.
extern "C" RAILSLIDE_EXPORT const char* railslide_node_text(const char* path) {
  static std::string answer;
  answer.clear();
  const engine::Node* node = ShownNode(path);
  if (!node) return answer.c_str();
  const auto* text = node->GetComponent<engine::Text>();
  if (!text) {
    const engine::Node* caption = node->Find("Caption");
    text = caption ? caption->GetComponent<engine::Text>() : nullptr;
  }
  if (text) answer = text->text;
  return answer.c_str();
}

// The hint as the player meets it, for the browser's hint benchmark to play a board and time the
// answer: one line of JSON, or "" outside a level.
extern "C" RAILSLIDE_EXPORT const char* railslide_hint_state() {
  static std::string answer;
  answer.clear();
  engine::Engine* running = engine::Engine::CurrentOrNull();
  const engine::Node* node = running ? running->ActiveScene().Find("Canvas/Hints") : nullptr;
  const auto* hints = node ? node->GetComponent<railslide::HintController>() : nullptr;
  if (!hints || !hints->session || !hints->board) return answer.c_str();
  const auto flag = [](bool on) { return on ? "true" : "false"; };
  answer = std::string("{\"rest\":") + flag(hints->board->AtRest()) +
           ",\"movesUsed\":" + std::to_string(hints->session->MovesUsed()) +
           ",\"movesLeft\":" + std::to_string(hints->session->MovesLeft()) +
           ",\"searching\":" + flag(hints->Searching()) + ",\"pending\":" + flag(hints->Pending()) +
           ",\"searches\":" + std::to_string(hints->SearchesBegun()) +
           ",\"best\":" + std::to_string(hints->BestOptimum());
  if (const std::optional<engine::GridPos> shown = hints->ShownMove())
    answer += std::string(",\"shown\":\"") + railslide::MoveLetter(*shown) + "\"";
  if (const std::optional<railslide::Hint>& last = hints->LastHint()) {
    answer += ",\"status\":" + std::to_string(static_cast<int>(last->status)) +
              ",\"optimum\":" + std::to_string(last->optimum) +
              ",\"states\":" + std::to_string(last->states);
  }
  answer += "}";
  return answer.c_str();
}
