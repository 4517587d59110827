// Scene registration: the game's scenes when the content library is built, else the demo.
#include "app/scenes.h"

#include "app/demo_scene.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define RAILSLIDE_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define RAILSLIDE_EXPORT
#endif

#if RAILSLIDE_HAS_GAME_SCENES
#include "content/content.h"
#include "devtools/auto_player.h"
#include "flow/code_play.h"
#include "progress/save_notices.h"
#include "progress/save_script.h"
#endif

namespace railslide {

SceneSetup RegisterScenes(engine::Engine& engine, bool demo, bool sound) {
  SceneSetup setup;
#if RAILSLIDE_HAS_GAME_SCENES
  if (!demo) {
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
#else
  (void)demo;
  (void)sound;
#endif
  RegisterDemoScene(engine);
  setup.firstScene = kDemoSceneName;
  setup.ok = true;
  return setup;
}

std::string GameSceneName() { return "Main"; }

std::string OpenLevelCode(const std::string& code) {
#if RAILSLIDE_HAS_GAME_SCENES
  return CodePlay::Open(code);
#else
  (void)code;
  return "this build has no game to play a level code in";
#endif
}

void StartAutoplay(engine::Engine& engine) {
#if RAILSLIDE_HAS_GAME_SCENES
  engine.ActiveScene().CreateNode("Autoplay")->AddComponent<AutoPlayer>();
#else
  (void)engine;
#endif
}

std::string ClaimDataFolder() {
  std::string error;
  if (engine::DataFolder::Lock(engine::DataFolder::Path(), &error)) return {};
  engine::DataFolder::SetWritesAllowed(false);
#if RAILSLIDE_HAS_GAME_SCENES
  SaveNotices::Post(kSecondCopyNotice);
#endif
  return error + "; this copy plays without saving";
}

void SaveOnExit() {
#if RAILSLIDE_HAS_GAME_SCENES
  SaveScript::SaveAllLive();
#endif
}

}  // namespace railslide

extern "C" RAILSLIDE_EXPORT int railslide_open_code(const char* code) {
  const std::string error = railslide::OpenLevelCode(code ? code : "");
  if (!error.empty()) {
    engine::Log::Error(error);
    return 1;
  }
  if (engine::Engine* running = engine::Engine::CurrentOrNull()) running->LoadScene(railslide::GameSceneName());
  return 0;
}
