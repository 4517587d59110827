// Content loading and scene registration.
#include "content/content.h"

#include "audio/music_check.h"
#include "audio/music_loader.h"
#include "board/level_file.h"
#include "content/content_folder.h"
#include "content/sounds.h"

namespace railslide {
namespace {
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

ContentResult LoadGameContent(ContentOptions options) {
  const ContentFolderResult folder = FindContentFolder(ProgramContentPlaces());
  if (folder.path.empty()) return {false, folder.error};
  const std::string levelsPath = folder.path + "/levels/levels.json";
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
