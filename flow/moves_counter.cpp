// Moves against the allowance, failure and the five-move grant, rating and the result window.
#include "flow/moves_counter.h"

#include <string>

#include "board/level.h"
#include "board/rating.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/framework/sound_player.h"
#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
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

constexpr size_t kResultTextRoom = 128;

// A translated line kept across boards and scenes in the language it was last built in: showing
// it again copies nothing new.
const std::string& Translated(const char* msgid, std::string& text, std::string& language) {
  if (text.empty() || language != engine::Translation::Current()) {
    text = engine::Tr(msgid);
    language = engine::Translation::Current();
  }
  return text;
}

const std::string& CompletedText() {
  static std::string text, language;
  return Translated("Level Completed!", text, language);
}

const std::string& NextText() {
  static std::string text, language;
  return Translated("NEXT", text, language);
}

}  // namespace

int32_t MovesCounter::MovesCount() const {
  if (board && board->Replaying()) return board->ReplayMoves();
  return session ? session->MovesUsed() : 0;
}

int32_t MovesCounter::MaxMoves() const {
  return session ? session->MovesAllowed() : 0;
}

void MovesCounter::OnStart() {
  // Room for any result line, so a solve or a failure only copies into it.
  if (resultText) resultText->text.reserve(kResultTextRoom);
  if (nextText) nextText->text.reserve(kResultTextRoom);
  Listen();
  HideWindow();
  showUI_ = false;
}

// The flow may deal the first board before this start, so it is also called from there.
void MovesCounter::Listen() {
  if (listening_ || !session) return;
  listening_ = true;
  session->started.Add(this, &MovesCounter::OnStarted);
  session->solved.Add(this, &MovesCounter::OnSolved);
  session->outOfMoves.Add(this, &MovesCounter::OnOutOfMoves);
  session->undone.Add(this, &MovesCounter::OnUndoneMove);
  session->granted.Add(this, &MovesCounter::OnBackInPlay);
  if (board) {
    board->landed.Add(this, &MovesCounter::OnLanded);
    board->closingResult.Add(this, &MovesCounter::OnClosingResult);
    board->closingCleared.Add(this, &MovesCounter::OnClosingCleared);
    board->replayStarted.Add(this, &MovesCounter::OnReplayStarted);
    board->replayEnded.Add(this, &MovesCounter::OnReplayEnded);
  }
}

void MovesCounter::OnUpdate() {
  if (!session || !session->CurrentLevel()) return;
  const int32_t made = MovesCount();
  const int32_t allowed = MaxMoves();
  if (movesCounterText) {
    std::string& text = movesCounterText->text;
    text.clear();
    text += std::to_string(made);
    text += '/';
    text += std::to_string(allowed);
  }
  if (movesSlider) {
    movesSlider->SetValue(allowed != 0 ? 1 - static_cast<float>(made) / static_cast<float>(allowed)
                                       : 0);
  }
}

void MovesCounter::OnStarted() {
  StopRoutine(countdownRoutine_);
  countdown_ = -1;
  failPending_ = false;
  showUI_ = false;
  HideWindow();
}

void MovesCounter::OnOutOfMoves() {
  // The slide that uses the last move is judged once it has ended.
  failPending_ = true;
  if (board && !board->Sliding()) OnLanded();
}

void MovesCounter::OnUndoneMove(const SessionMove&) {
  OnBackInPlay();
}

void MovesCounter::OnBackInPlay() {
  failPending_ = false;
  if (!showUI_) HideWindow();
}

void MovesCounter::OnLanded() {
  if (!failPending_ || !session || !session->OutOfMoves()) return;
  failPending_ = false;
  LevelFailed();
}

void MovesCounter::HideWindow() {
  if (starsPanel) SetActive(&starsPanel->node(), false);
  SetActive(window, false);
  SetActive(win1, false);
  SetActive(win2, false);
}

void MovesCounter::LevelFailed() {
  SetActive(win1, true);
  SetActive(window, true);
  const PlayMode& mode = session->Mode();
  // The star record is kept: zeroing it would let the next win pay out the whole rating again.
  if (Level* level = board ? board->currentLevel : nullptr) level->levelOpen = 1;
  // Neither the day's puzzle nor a shared level is campaign progress.
  LevelData* record = mode.Campaign() ? SceneRecord() : nullptr;
  if (record) {
    record->SetLevelOpen(record->selectedLevel, 1);
    if (SaveScript* s = SceneSaveScript()) s->SaveData();
  }
  if (resultText) SetActive(&resultText->node(), true);
  if (!session->GrantsLeft()) {
    if (resultText) resultText->text = engine::Tr("Too many moves, try again");
    if (moreMovesButton) SetActive(&moreMovesButton->node(), false);
  } else {
    if (resultText)
      resultText->text =
          engine::TrN("Too many moves, try again or get %d more move!",
                      "Too many moves, try again or get %d more moves!", PlaySession::kGrantMoves);
    if (moreMovesButton) SetActive(&moreMovesButton->node(), true);
  }
}

void MovesCounter::WatchAdForMoreMoves() {
  AddFiveMoreMoves();
}

void MovesCounter::AddFiveMoreMoves() {
  if (!session || !session->GrantMoves()) return;
  if (resultText) resultText->text = "";
  SetActive(window, false);
}

void MovesCounter::UndoFromFailure() {
  if (board) board->RequestUndo();
  engine::SoundPlayer::Play("buttonSound", 1, 1);
}

void MovesCounter::CountStarsResult() {
  if (starsPanel) SetActive(&starsPanel->node(), true);
  const PlayMode& mode = session->Mode();
  const int32_t allowance = session->MovesAllowed();
  const int32_t made = session->MovesUsed();
  total = allowance != 0 ? static_cast<float>(made) / static_cast<float>(allowance) : 0;
  stars = StarsForMoves(made, allowance);
  // A code's level pays nothing: money is campaign progress, and a code is made in a minute.
  LevelData* record = mode.FromCode() ? nullptr : SceneRecord();
  if (mode.Daily()) {
    // The day's first solve pays by the rating; later ones are for the best result only.
    daily_ = RecordDailySolve(mode.day, made);
    earnedStars = daily_.firstToday ? stars : 0;
  } else {
    earnedStars = record ? stars - record->GetStars(record->selectedLevel) : 0;
  }
  if (record) record->money = AddMoney(record->money, earnedStars);
}

void MovesCounter::OnSolved() {
  showUI_ = true;
  failPending_ = false;
  CountStarsResult();
  const PlayMode& mode = session->Mode();
  if (Level* level = board ? board->currentLevel : nullptr) {
    level->levelOpen = 1;
    level->totalStars = stars;
  }
  if (mode.FromCode()) {
    if (const std::string error = CodePlay::RecordStars(mode.code, stars); !error.empty()) {
      engine::Log::Error(CodePlay::StarsPath() +
                         ": the shared level's stars were not kept: " + error);
    }
  } else {
    LevelData* campaign = mode.Campaign() ? SceneRecord() : nullptr;
    if (campaign) {
      campaign->SetLevelOpen(campaign->selectedLevel, 1);
      campaign->SetStars(campaign->selectedLevel, stars);
    }
    if (SaveScript* s = SceneSaveScript()) s->SaveData();
  }
  if (resultText) {
    if (mode.Daily()) {
      resultText->text =
          engine::TrN("Daily streak: %d day", "Daily streak: %d days", daily_.streak);
    } else {
      resultText->text = CompletedText();
    }
    // The banner above already says the level is complete; a daily streak is news.
    SetActive(&resultText->node(), mode.Daily());
  }
  SetActive(win1, false);
  SetActive(win2, true);
}

// The ride is over: the window shows what was earned and NEXT counts down, unless the player
// wants to press it.
void MovesCounter::OnClosingResult() {
  const bool onNext = engine::PlayerOptions::NextLevelOnNext();
  // Waiting for NEXT needs the window even when nothing new was earned.
  if (earnedStars >= 1 || onNext) ShowWindow();
  countdown_ = onNext ? -1 : kResultWindowSeconds;
  ShowNextText();
  if (!onNext) countdownRoutine_ = StartRoutine(Countdown());
}

engine::Routine MovesCounter::Countdown() {
  while (countdown_ > 0) {
    co_await engine::WaitSeconds(1.0);
    if (countdown_ < 0) co_return;
    --countdown_;
    ShowNextText();
  }
  countdown_ = -1;
  if (board) board->FinishClosing();
}

void MovesCounter::StopCountdown() {
  if (countdown_ < 0) return;
  StopRoutine(countdownRoutine_);
  countdown_ = -1;
  ShowNextText();
}

void MovesCounter::ShowNextText() {
  if (!nextText) return;
  std::string& text = nextText->text;
  text = NextText();
  if (countdown_ > 0) {
    text += " (";
    text += std::to_string(countdown_);
    text += ')';
  }
}

void MovesCounter::OnClosingCleared() {
  StopRoutine(countdownRoutine_);
  countdown_ = -1;
  showUI_ = false;
}

void MovesCounter::OnReplayStarted() {
  StopCountdown();
  windowBeforeReplay_ = window && window->ActiveSelf();
  SetActive(window, false);
}

void MovesCounter::OnReplayEnded() {
  if (windowBeforeReplay_) SetActive(window, true);
}

void MovesCounter::ShowWindow() {
  SetActive(window, true);
  ShowStarsUI();
}

void MovesCounter::ShowStarsUI() {
  if (starsPanel) starsPanel->SetStarsUI(stars, true);
  LevelData* record = SceneRecord();
  if (ui && record) ui->UpdateMoneyAmountText(record->money, true, earnedStars);
}

void MovesCounter::NextLevel() {
  StopRoutine(countdownRoutine_);
  countdown_ = -1;
  if (board) board->FinishClosing();
}

void MovesCounter::RestartLevel() {
  SetActive(window, false);
  if (flow) flow->ReloadLevel();
  engine::SoundPlayer::Play("buttonSound", 1, 1);
}

}  // namespace railslide
