// Scene registration: the game's scenes, or the renderer demonstration the window tests open.
#include "app/scenes.h"

#include "app/demo_scene.h"
#include "content/content.h"
#include "devtools/auto_player.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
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

std::string GameSceneName() { return "Main"; }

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

void SaveOnExit() { SaveScript::SaveAllLive(); }

}  // namespace railslide
