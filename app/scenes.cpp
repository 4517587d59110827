// Scene registration: the game's scenes, or the renderer demonstration the window tests open.
#include "app/scenes.h"

#include "app/demo_scene.h"
#include "content/content.h"
#include "devtools/auto_player.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "flow/code_play.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define RAILSLIDE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define RAILSLIDE_EXPORT
#endif

#include "progress/save_notices.h"
#include "progress/save_script.h"

namespace railslide {

SceneSetup RegisterScenes(engine::Engine& engine, bool demo, bool sound) {
  SceneSetup setup;
  if (demo) {
    RegisterDemoScene(engine);
    setup.firstScene = kDemoSceneName;
    setup.ok = true;
    return setup;
  }
  const ContentResult content = LoadGameContent({.synthesiseMusic = sound});
  if (!content.ok) {
    setup.error = "cannot load the game's content: " + content.error;
    return setup;
  }
  RegisterGameScenes(engine);
  setup.firstScene = FirstSceneName();
  setup.levelsCount = GameLevels().LevelsCount();
  setup.ok = true;
  return setup;
}

std::string GameSceneName() {
  return "Main";
}

std::string OpenLevelCode(const std::string& code) {
  return CodePlay::Open(code);
}

void StartAutoplay(engine::Engine& engine) {
  engine.ActiveScene().CreateNode("Autoplay")->AddComponent<AutoPlayer>();
}

std::string ClaimDataFolder() {
  std::string error;
  if (engine::DataFolder::Lock(engine::DataFolder::Path(), &error)) return {};
  engine::DataFolder::SetWritesAllowed(false);
  SaveNotices::Post(kSecondCopyNotice);
  return error + "; this copy plays without saving";
}

void SaveOnExit() {
  SaveScript::SaveAllLive();
}

}  // namespace railslide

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
