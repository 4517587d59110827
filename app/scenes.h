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
  int levelsCount = 0;     // of the game's content; 0 for the demonstration
};

// Registers the game's scenes with the engine once its content has loaded, or with `demo` the
// renderer demonstration.
// `sound` false (headless runs) skips synthesising the music nobody would hear.
SceneSetup RegisterScenes(engine::Engine& engine, bool demo, bool sound = true);
// Starts reading the game's content on a thread of its own, for the next RegisterScenes: the
// window opens meanwhile.
void PrepareContentAhead();
// Makes what RegisterScenes left for after the first frame (the browser's sounds); once.
void FinishContent();
// The game scene's name, for starting straight at a level.
std::string GameSceneName();
// Opens a level code for the next game scene. Empty on success, else the fault.
std::string OpenLevelCode(const std::string& code);
// Adds the autoplayer, which stays across scene loads.
// `showBest`: at the first level's result, the optimal line is replayed (for screenshots).
void StartAutoplay(engine::Engine& engine, bool showBest = false);
// Makes today's daily puzzle for the game scene; the reason when the day has none.
std::string OpenDailyPuzzle();
// Takes the data folder for this run. When another running copy holds it, writes are turned off,
// the player is told, and the result is the line for the terminal.
std::string ClaimDataFolder();
// The window is closing: progress goes to disk once more.
void SaveOnExit();

}  // namespace railslide

// For the web page (a link's ?code=): plays the code's level in the running game. 0 when it
// plays, 1 when the code is refused (the reason goes to the log).
extern "C" int railslide_open_code(const char* code);
