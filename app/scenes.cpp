// Scene registration: the game's scenes when the content library is built, else the demo.
#include "app/scenes.h"

#include "app/demo_scene.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"

#if RAILSLIDE_HAS_GAME_SCENES
#include "content/content.h"
#include "devtools/auto_player.h"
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
