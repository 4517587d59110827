// Loading the game's content and registering its scenes with the engine.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/level.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace railslide {

// Where content files live (content_folder.h); empty when none was found.
std::string ContentFolder();

struct ContentResult {
  bool ok = false;
  std::string error;
};

struct ContentOptions {
  // Off for runs that make no sound (headless, most tests): the tracks are known by name only.
  bool synthesiseMusic = true;
};

// What loading reads and makes before it registers anything: the level file and the sounds.
// Touches no engine state, so a thread may make it while the window opens.
struct PreparedContent {
  std::string error;  // the content folder or the level file, when either is missing or bad
  std::string levelsPath;
  std::optional<LevelsDatabase> levels;
  std::vector<std::pair<std::string, engine::ClipPtr>> sounds;
};
// `sounds` false leaves the sound bank empty, for sounds::RegisterSoundBank() later.
PreparedContent PrepareGameContent(bool sounds = true);

// Reads the level file, synthesises the sounds and starts the music's synthesis. Call once
// before the first scene, on the engine's thread; `prepared` may come from another thread.
ContentResult LoadGameContent(ContentOptions options = {});
ContentResult LoadGameContent(ContentOptions options, PreparedContent prepared);
// The level database every scene's progress record refers to.
LevelsDatabase& GameLevels();

// Scene 0, "Menu": main screen, vehicle shop and level selector.
void BuildMenuScene(engine::Scene& scene);
// Scene 1, "Main": the game scene.
void BuildGameScene(engine::Scene& scene);
// Registers the game's scenes: the menu (index 0, "Menu") and the game scene (index 1, "Main").
void RegisterGameScenes(engine::Engine& engine);
// The scene a normal start opens.
const char* FirstSceneName();

}  // namespace railslide
