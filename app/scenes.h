// The one place the program learns which scenes it plays.
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace railslide {

struct SceneSetup {
  bool ok = false;
  std::string firstScene;  // the scene a normal start opens
  std::string error;       // one line, when !ok
};

// Registers the game's scenes with the engine once its content has loaded, or with `demo` the
// renderer demonstration.
// `sound` false (headless runs) skips synthesising the music nobody would hear.
SceneSetup RegisterScenes(engine::Engine& engine, bool demo, bool sound = true);
// The game scene's name, for starting straight at a level.
std::string GameSceneName();
// Adds the autoplayer, which stays across scene loads.
void StartAutoplay(engine::Engine& engine);

}  // namespace railslide
