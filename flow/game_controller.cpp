// Level start, advance, restart and skip.
#include "flow/game_controller.h"

#include "audio/music_loader.h"
#include "audio/music_manager.h"
#include "board/daily.h"
#include "board/level.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/framework/settings.h"
#include "engine/framework/settings_panel.h"
#include "flow/code_play.h"
#include "flow/daily_play.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "progress/level_data.h"
#include "progress/preference_keys.h"
#include "progress/save_script.h"

namespace railslide {

void GameController::OnCreate() {
  engine::Time::SetTargetFrameRate(30);
}

void GameController::OnDestroy() {
  DailyPlay::End();  // the daily lasts as long as the scene that plays it
}

void GameController::OnStart() {
  if (board) board->closingEnded.Add(this, &GameController::OnLevelComplete);
  if (session) session->solved.Add(this, &GameController::OnSolved);
  StartRoutine(StartRoutineBody());
}

engine::Routine GameController::StartRoutineBody() {
  const int sl = engine::Preferences::GetInt(kPickedLevelKey, kPickedLevelDefault);
  if (DailyPlay::Active()) {
    StartGame();
  } else if (sl == 1) {
    LoadCurrentGame();
    engine::Preferences::SetInt(kPickedLevelKey, 0);
  } else {
    // Only 0 and 1 are ever written; anything else is damage, and an empty board helps nobody.
    StartGame();
  }
  if (ui) SetActive(ui->feedbackPopUp, false);
  co_await engine::NextFrame();
  BlendToLevelMusic();
}

void GameController::BlendToLevelMusic() {
  MusicManager* music = MusicManager::Instance();
  if (!board || !board->currentLevel || !music) return;
  music->BlendToTrack(board->currentLevel->levelMusic, false);
}

int32_t GameController::GetCurrentLevelNumber() const {
  const int32_t stored = engine::Settings::GetInt(engine::SettingKey::CurrentLevel);
  const LevelsDatabase* db = SceneLevels();
  const int32_t count = db ? db->LevelsCount() : 0;
  // A stored value past the end (the developer buttons can store the level count) plays the
  // last level and says so, instead of showing a level number that does not exist.
  const int32_t played = stored < 0 ? 0 : stored < count ? stored : (count > 0 ? count - 1 : 0);
  if (played != stored)
    engine::Log::Warning("Preferences: settings_CurrentLevel " + std::to_string(stored) +
                         " is out of range (0 to " + std::to_string(count - 1) + "); level " +
                         std::to_string(played + 1) + " is played");
  return played;
}

// One place deals every kind of level: the counter and the display hear of it before the board
// is dealt, so a level dealt solved is rated as it loads.
void GameController::Deal(Level& level, const PlayMode& mode, int32_t shownIndex) {
  nextTrack_.clear();
  StopRoutine(nextMusic_);
  if (moves) moves->Listen();
  board->Load(&level, mode);
  if (ui) {
    ui->UpdateLevelText(mode, shownIndex);
    if (LevelData* record = SceneRecord()) ui->UpdateMoneyAmountText(record->money, false, 0);
  }
}

// A code's level touches neither the record nor the save: its stars go to the code's own file.
// The day's puzzle keeps to its own record too.
bool GameController::StartHandedLevel() {
  PlayMode mode;
  Level* level = nullptr;
  if (Level* coded = CodePlay::CurrentLevel()) {
    level = coded;
    mode.kind = PlayKind::SharedCode;
    mode.code = CodePlay::Code();
  } else if (DailyPlay::Active()) {
    level = DailyPlay::CurrentLevel();
    mode.kind = PlayKind::Daily;
    mode.day = DayNumber(DailyPlay::Date());
    if (!level) return true;
  } else {
    return false;
  }
  if (!board) return true;
  Deal(*level, mode, -1);
  BlendToLevelMusic();
  return true;
}

void GameController::StartGame() {
  if (StartHandedLevel()) return;
  LevelData* record = SceneRecord();
  LevelsDatabase* db = SceneLevels();
  if (!board || !record || !db || db->LevelsCount() == 0) return;
  const int32_t index = GetCurrentLevelNumber();
  // Progress is written under selectedLevel: keep it on the level actually played, or a level
  // started from the settings entry would record its stars against another level.
  record->selectedLevel = index;
  Level& level = db->GetLevel(index);
  Deal(level, PlayMode{PlayKind::Campaign, index, {}, 0}, index);
  level.levelOpen = 1;
  level.totalStars = record->GetStars(record->selectedLevel);
  record->SetLevelOpen(record->selectedLevel, level.levelOpen);
  // The unlock and the level in play go to disk now: a player who quits right after the
  // automatic advance must find this level open and CONTINUE leading to it.
  if (SaveScript* s = SceneSaveScript()) s->SaveData();
  BlendToLevelMusic();
  PrepareNextMusic(index);
}

// The next level's track is asked for when this level is solved: the closing gives a worker time
// to make it. In a browser, making a track takes a frame of its own of a twentieth of a second or
// more, so there it is made while the player looks at this level's board at rest.
void GameController::PrepareNextMusic(int32_t index) {
  const LevelsDatabase* db = SceneLevels();
  if (!db || db->LevelsCount() == 0) return;
  const int32_t next = index + 1 < db->LevelsCount() ? index + 1 : 0;
  nextTrack_ = db->GetLevel(next).levelMusic;
  StopRoutine(nextMusic_);
  nextMusic_ = StartRoutine(NextMusicAfterSettling(nextTrack_));
}

engine::Routine GameController::NextMusicAfterSettling(std::string track) {
  // Past the board's appearance and the start of this level's own track.
  co_await engine::WaitSeconds(1.0);
  PrepareMusicTrack(track);
}

void GameController::OnSolved() {
  if (!nextTrack_.empty()) RequestMusicTrack(nextTrack_);
}

void GameController::LoadCurrentGame() {
  if (StartHandedLevel()) return;
  LevelData* record = SceneRecord();
  LevelsDatabase* db = SceneLevels();
  if (!board || !record || !db || db->LevelsCount() == 0) return;
  Level& level = db->GetLevel(record->selectedLevel);
  Deal(level, PlayMode{PlayKind::Campaign, record->selectedLevel, {}, 0}, record->selectedLevel);
  PrepareNextMusic(record->selectedLevel);
}

void GameController::IncreaseCurrentLevel() {
  LevelData* record = SceneRecord();
  LevelsDatabase* db = SceneLevels();
  // A code's level is played again: it has no next level, and the campaign's stays where it was.
  if (!record || !db || (session && session->Mode().FromCode())) return;
  if (record->selectedLevel + 1 < db->LevelsCount()) {
    record->selectedLevel = record->selectedLevel + 1;
  } else {
    record->selectedLevel = 0;
  }
  engine::Settings::SetInt(engine::SettingKey::CurrentLevel, record->selectedLevel);
}

void GameController::OnLevelComplete() {
  if (session && session->Mode().Daily()) {
    // One puzzle a day: back to the menu, the campaign where it was.
    if (ui) ui->MainMenu();
    return;
  }
  IncreaseCurrentLevel();
  if (ui) ui->ShowMenu();
  StartGame();
}

void GameController::ReloadLevel() {
  if (ui) ui->ShowMenu();
  LevelData* record = SceneRecord();
  if (record && !(session && session->Mode().FromCode()))
    engine::Settings::SetInt(engine::SettingKey::CurrentLevel, record->selectedLevel);
  StartGame();
}

void GameController::SkipLevel() {
  if (ui) ui->ShowMenu();
  IncreaseCurrentLevel();
  StartGame();
}

void GameController::OnTapPerformed() {
  if (engine::SettingsPanel* panel = engine::SettingsPanel::Instance()) panel->Hide(true);
  if (ui) ui->HideMenu();
}

}  // namespace railslide
