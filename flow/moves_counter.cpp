// Moves against the allowance, failure and the five-move grant, rating and the result window.
#include "flow/moves_counter.h"

#include <cmath>
#include <string>

#include "board/level.h"
#include "board/rating.h"
#include "board/scene/level_controller.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/framework/sound_player.h"
#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
#include "flow/daily_play.h"
#include "flow/game_controller.h"
#include "flow/scene_progress.h"
#include "flow/stars_ui.h"
#include "flow/ui_controller.h"
#include "progress/daily_record.h"
#include "progress/level_data.h"
#include "progress/money.h"
#include "progress/save_script.h"

namespace railslide {
namespace {

Level* CurrentLevel() {
  LevelController* board = LevelController::Instance();
  return board ? board->currentLevel : nullptr;
}

constexpr size_t kResultTextRoom = 128;

// "Level Completed!" in the language it was last translated to, kept across boards and scenes:
// a solve shows it without building the text again.
const std::string& CompletedText() {
  static std::string text;
  static std::string language;
  if (text.empty() || language != engine::Translation::Current()) {
    text = engine::Tr("Level Completed!");
    language = engine::Translation::Current();
  }
  return text;
}

}  // namespace

void MovesCounter::OnStart() {
  // Room for any result line, so a solve or a failure only copies into it.
  if (resultText) resultText->text.reserve(kResultTextRoom);
  movesCount = 0;
  extraMovesUsesLeft = extraMovesMaxUses;
  SetActive(window, false);
  showUI = false;
  SetActive(win1, false);
  SetActive(win2, false);
}

void MovesCounter::OnUpdate() {
  const Level* level = CurrentLevel();
  if (!level) return;
  maxMoves = static_cast<float>(level->maxMoves);
  if (movesCounterText) {
    movesCounterText->text = std::to_string(static_cast<int64_t>(std::lround(movesCount))) + "/" +
                             std::to_string(level->maxMoves);
  }
  if (movesSlider) movesSlider->SetValue(maxMoves != 0 ? 1 - movesCount / maxMoves : 0);
  // The slide that uses the last move may still solve the board: judge it once it has ended.
  const LevelController* board = LevelController::Instance();
  const bool sliding = board && !board->isTouchActive;
  if (movesCount >= maxMoves && !showUI) {
    if (!sliding) LevelFailed();
  } else {
    failedSaved_ = false;
  }
  if (showUI) return;
  if (movesCount < maxMoves) {
    if (starsPanel) SetActive(&starsPanel->node(), false);
    SetActive(window, false);
    SetActive(win1, false);
    SetActive(win2, false);
  }
}

void MovesCounter::LevelFailed() {
  SetActive(win1, true);
  SetActive(window, true);
  // The star record is kept: zeroing it would let the next win pay out the whole rating again.
  if (Level* level = CurrentLevel()) level->levelOpen = 1;
  // Neither the day's puzzle nor a shared level is campaign progress.
  LevelData* record = DailyPlay::Active() || CodePlay::Active() ? nullptr : SceneRecord();
  if (record) record->SetLevelOpen(record->selectedLevel, 1);
  // The state is the same on every frame of the failure; writing it once is enough.
  if (!failedSaved_ && record) {
    failedSaved_ = true;
    if (SaveScript* s = SceneSaveScript()) s->SaveData();
  }
  if (resultText) SetActive(&resultText->node(), true);
  if (extraMovesUsesLeft < 1) {
    if (resultText) resultText->text = engine::Tr("Too many moves, try again");
    if (moreMovesButton) SetActive(&moreMovesButton->node(), false);
  } else {
    if (resultText)
      resultText->text = engine::TrN("Too many moves, try again or get %d more move!",
                                     "Too many moves, try again or get %d more moves!", 5);
    if (moreMovesButton) SetActive(&moreMovesButton->node(), true);
  }
}

void MovesCounter::WatchAdForMoreMoves() {
  AddFiveMoreMoves();
}

void MovesCounter::AddFiveMoreMoves() {
  if (resultText) resultText->text = "";
  extraMovesUsesLeft = extraMovesUsesLeft - 1;
  movesCount = movesCount - 5;
  SetActive(window, false);
}

void MovesCounter::CountStarsResult() {
  if (starsPanel) SetActive(&starsPanel->node(), true);
  const Level* level = CurrentLevel();
  const int32_t allowance = level ? level->maxMoves : 0;
  total = allowance != 0 ? movesCount / static_cast<float>(allowance) : 0;
  stars = StarsForMoves(static_cast<int32_t>(std::lround(movesCount)), allowance);
  // A code's level pays nothing: money is campaign progress, and a code is made in a minute.
  LevelData* record = CodePlay::Active() ? nullptr : SceneRecord();
  if (DailyPlay::Active()) {
    // The day's first solve pays by the rating; later ones are for the best result only.
    daily_ = RecordDailySolve(DayNumber(DailyPlay::Date()),
                              static_cast<int32_t>(std::lround(movesCount)));
    earnedStars = daily_.firstToday ? stars : 0;
  } else {
    earnedStars = record ? stars - record->GetStars(record->selectedLevel) : 0;
  }
  if (record) record->money = AddMoney(record->money, earnedStars);
}

void MovesCounter::LevelCompleted() {
  CountStarsResult();
  if (Level* level = CurrentLevel()) {
    level->levelOpen = 1;
    level->totalStars = stars;
  }
  if (CodePlay::Active()) {
    if (const std::string error = CodePlay::RecordStars(CodePlay::Code(), stars); !error.empty()) {
      engine::Log::Error(CodePlay::StarsPath() +
                         ": the shared level's stars were not kept: " + error);
    }
  } else {
    LevelData* campaign = DailyPlay::Active() ? nullptr : SceneRecord();
    if (campaign) {
      campaign->SetLevelOpen(campaign->selectedLevel, 1);
      campaign->SetStars(campaign->selectedLevel, stars);
    }
    if (SaveScript* s = SceneSaveScript()) s->SaveData();
  }
  if (LevelController* board = LevelController::Instance()) board->LevelComplete();
  if (resultText) {
    if (DailyPlay::Active()) {
      resultText->text =
          engine::TrN("Daily streak: %d day", "Daily streak: %d days", daily_.streak);
    } else {
      resultText->text = CompletedText();
    }
    // The banner above already says the level is complete; a daily streak is news.
    SetActive(&resultText->node(), DailyPlay::Active());
  }
  SetActive(win1, false);
  SetActive(win2, true);
}

void MovesCounter::ShowWindow() {
  SetActive(window, true);
  ShowStarsUI();
}

void MovesCounter::ShowStarsUI() {
  if (starsPanel) starsPanel->SetStarsUI(stars, true);
  LevelData* record = SceneRecord();
  if (UIController* ui = UIController::Instance(); ui && record)
    ui->UpdateMoneyAmountText(record->money, true, earnedStars);
}

void MovesCounter::NextLevel() {
  showUI = false;
  movesCount = 0;
  extraMovesUsesLeft = extraMovesMaxUses;
}

void MovesCounter::RestartLevel() {
  SetActive(window, false);
  if (GameController* flow = GameController::Instance()) flow->ReloadLevel();
  engine::SoundPlayer::Play("buttonSound", 1, 1);
}

engine::Routine MovesCounter::ShowLevelCompleteCoroutineWorkaround() {
  co_await engine::WaitSeconds(3.0);
  SetActive(window, true);
}

}  // namespace railslide
