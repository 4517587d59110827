// Content loading and scene registration.
#include "content/content.h"

#include <cstdlib>

#include "audio/music_check.h"
#include "audio/music_loader.h"
#include "board/level_file.h"
#include "content/sounds.h"

#ifndef RAILSLIDE_CONTENT_DIR
#define RAILSLIDE_CONTENT_DIR "content"
#endif

namespace railslide {
namespace {
// Built on first use and kept for the whole run. Loading assigns into this same object, so a
// reference taken earlier stays valid.
LevelsDatabase& Database() {
  static LevelsDatabase db;
  return db;
}
}  // namespace

std::string ContentFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("RAILSLIDE_CONTENT_DIR"); env && *env) return env;
  return RAILSLIDE_CONTENT_DIR;
}

LevelsDatabase& GameLevels() {
  return Database();
}

// The new levels stay in a local until the file and its music have both passed, so a failure
// leaves the current database as it was. Music synthesis may already have started by then.
ContentResult LoadGameContent(ContentOptions options) {
  const std::string levelsPath = ContentFolder() + "/levels/levels.json";
  LevelsFileResult levels = LoadLevelsFile(levelsPath);
  if (!levels.database) return {false, levels.error};
  if (options.synthesiseMusic) {
    StartMusicSynthesis();
  } else {
    DeclareMusicTracks();
  }
  if (std::optional<std::string> error = CheckLevelMusic(*levels.database, levelsPath))
    return {false, *error};
  Database() = std::move(*levels.database);
  // Runs on the stored database, after the move into its final place.
  Database().Init();
  sounds::RegisterSoundBank();
  return {true, {}};
}

void RegisterGameScenes(engine::Engine& engine) {
  engine.RegisterScene(0, "Menu", BuildMenuScene);
  engine.RegisterScene(1, "Main", BuildGameScene);
}

const char* FirstSceneName() {
  return "Menu";
}

}  // namespace railslide
