// Content loading and scene registration.
#include "content/content.h"

#include "audio/music_check.h"
#include "audio/music_loader.h"
#include "board/level_file.h"
#include "content/content_folder.h"
#include "content/sounds.h"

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
  return FindContentFolder(ProgramContentPlaces()).path;
}

LevelsDatabase& GameLevels() {
  return Database();
}

PreparedContent PrepareGameContent(bool sounds) {
  PreparedContent prepared;
  const ContentFolderResult folder = FindContentFolder(ProgramContentPlaces());
  if (folder.path.empty()) {
    prepared.error = folder.error;
    return prepared;
  }
  prepared.levelsPath = folder.path + "/levels/levels.json";
  LevelsFileResult levels = LoadLevelsFile(prepared.levelsPath);
  if (!levels.database) {
    prepared.error = levels.error;
    return prepared;
  }
  prepared.levels = std::move(levels.database);
  if (sounds) prepared.sounds = sounds::MakeSoundBank();
  return prepared;
}

ContentResult LoadGameContent(ContentOptions options) {
  return LoadGameContent(options, PrepareGameContent());
}

ContentResult LoadGameContent(ContentOptions options, PreparedContent prepared) {
  if (!prepared.levels) return {false, prepared.error};
  if (options.synthesiseMusic) {
    StartMusicSynthesis();
  } else {
    DeclareMusicTracks();
  }
  if (std::optional<std::string> error = CheckLevelMusic(*prepared.levels, prepared.levelsPath))
    return {false, *error};
  Database() = std::move(*prepared.levels);
  Database().Init();
  sounds::RegisterSoundBank(std::move(prepared.sounds));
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
