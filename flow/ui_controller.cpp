// Heads-up display operations and the developer panel's buttons.
#include "flow/ui_controller.h"

#include <cmath>

#include "board/level.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/framework/player_options.h"
#include "engine/framework/sequence.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/i18n/translation.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fade.h"
#include "flow/code_play.h"
#include "flow/daily_play.h"
#include "flow/game_controller.h"
#include "flow/hint_controller.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/tap_to_play_button.h"
#include "presentation/currency_particles_controller.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {
namespace {

// Drives the in-game display by switching authored nodes on and off and filling their texts,
// mostly on calls from other components. The title and the banner ask DailyPlay, then CodePlay,
// before falling back to a level number. The level-end banner is a routine: ShowLevelComplete
// starts it, HideLevelComplete fades its panel out, and ClearLevelComplete cancels it wherever it
// stands. Play itself is passed on to GameController.
int32_t LevelsCount() {
  const LevelsDatabase* levels = SceneLevels();
  return levels ? levels->LevelsCount() : 0;
}

// A tip teaches a mechanic the first few times it appears; after that it only covers the board.
constexpr int kTipShowings = 3;
constexpr const char* kGoldTipKey = "tipGoldShown";
constexpr const char* kMinesTipKey = "tipMinesShown";

bool TakeTip(const char* key) {
  const int shown = engine::Preferences::GetInt(key, 0);
  if (shown >= kTipShowings) return false;
  engine::Preferences::SetInt(key, shown + 1);
  return true;
}

}  // namespace

void UIController::OnCreate() {
  // Room for the level-end lines, so showing them only copies.
  for (engine::Text* line : {levelCompleteText, levelCompleteBestText}) {
    if (line) line->text.reserve(128);
  }
}

void UIController::OnStart() {
  if (!board) return;
  board->dealt.Add(this, &UIController::OnDealt);
  board->closingBanner.Add(this, &UIController::ShowLevelComplete);
  board->closingCleared.Add(this, &UIController::ClearLevelComplete);
  board->closingEnded.Add(this, &UIController::HideLevelComplete);
  board->replayStarted.Add(this, &UIController::OnReplayStarted);
}

void UIController::OnDealt() {
  if (!board) return;
  if (board->HasMines()) ShowMinesTutorialPanel();
  if (board->GoldBarsAmount() > 0) ShowGoldTutorialPanel();
}

void UIController::OnReplayStarted() {
  SetActive(goldTutorialPanel, false);
  SetActive(minesTutorialPanel, false);
}

void UIController::UpdateLevelText(const PlayMode& mode, int32_t newLevelIndex) {
  if (!levelText) return;
  levelText->text = mode.Daily()      ? engine::Tr("DAILY PUZZLE")
                    : mode.FromCode() ? engine::Tr("SHARED LEVEL")
                                      : engine::Format(engine::Tr("LEVEL %d"), newLevelIndex + 1);
}

// moneyAmount is the total to display; earnedMoney only feeds the particle effect.
void UIController::UpdateMoneyAmountText(int32_t moneyAmount, bool showParticleAnimation,
                                         int32_t earnedMoney) {
  if (currentMoneyText) currentMoneyText->text = std::to_string(moneyAmount);
  // Reduced motion: the counter changes without icons flying to it.
  if (showParticleAnimation && currencyParticles && !engine::PlayerOptions::ReducedMotion()) {
    currencyParticles->SetCurrencyParticles(startCurrencyTransform, endCurrencyTransform,
                                            earnedMoney, 1.0f, 4.5f, "");
    currencyParticles->PlayAnimation();
  }
}

void UIController::SetFeedbackPopUp(const std::string& popUptext) {
  SetActive(feedbackPopUp, true);
  if (feedbackText) feedbackText->text = popUptext;
}

void UIController::ShowMenu() {
  SetActive(gamePanel, true);
  SetActive(menuPanel, true);
  SetActive(reloadButton, false);
}

// Tutorial panels go away with the overlay, and the reload button, hidden by ShowMenu, comes back.
void UIController::HideMenu() {
  SetActive(menuPanel, false);
  SetActive(goldTutorialPanel, false);
  SetActive(minesTutorialPanel, false);
  SetActive(reloadButton, true);
}

void UIController::ShowGoldTutorialPanel() {
  if (!TakeTip(kGoldTipKey)) return;
  // The gold tip takes the place of a tunnel tip shown a moment ago: that one was not seen.
  if (minesTutorialPanel && minesTutorialPanel->ActiveSelf()) {
    engine::Preferences::SetInt(kMinesTipKey, engine::Preferences::GetInt(kMinesTipKey, 1) - 1);
  }
  SetActive(minesTutorialPanel, false);
  SetActive(goldTutorialPanel, true);
}

void UIController::ShowMinesTutorialPanel() {
  if (goldTutorialPanel && goldTutorialPanel->ActiveSelf()) return;
  if (!TakeTip(kMinesTipKey)) return;
  SetActive(minesTutorialPanel, true);
}

void UIController::ShowLevelComplete() {
  if (!IsActiveAndEnabled()) return;
  levelComplete_ = StartRoutine(ShowLevelCompleteCoroutine());
}

engine::Routine UIController::ShowLevelCompleteCoroutine() {
  SetActive(gamePanel, false);
  co_await engine::WaitSeconds(1.0);
  if (levelCompleteText) {
    LevelData* record = SceneRecord();
    std::string& text = levelCompleteText->text;
    text.clear();
    const bool daily = session && session->Mode().Daily();
    const bool coded = session && session->Mode().FromCode();
    if (daily) {
      text += engine::TrView("DAILY PUZZLE");
    } else if (coded) {
      text += engine::TrView("SHARED LEVEL");
    } else {
      engine::AppendFormat(text, engine::TrView("LEVEL %d"),
                           (record ? record->selectedLevel : 0) + 1);
    }
  }
  if (levelCompleteBestText) {
    const int32_t best = hints ? hints->BestOptimum() : -1;
    const int64_t made = session ? session->MovesUsed() : 0;
    std::string& text = levelCompleteBestText->text;
    text.clear();
    engine::AppendTrN(text, "you: %d move", "you: %d moves", made);
    if (best >= 0) {
      text += "   ";
      engine::AppendTrN(text, "best: %d move", "best: %d moves", best);
    }
  }
  if (levelCompletePanel) {
    levelCompletePanel->node().SetActive(true);
    levelCompletePanel->alpha = 0;
    engine::Tween2::Fade(*levelCompletePanel, 1.0f, 0.5f);
  }
  SetActive(levelCompleteParticle, true);
  SetActive(reloadButton, false);
}

void UIController::HideLevelComplete() {
  if (!levelCompletePanel) return;
  // The fade ends with the panel it fades, so a plain pointer cannot outlive it (and fits in the
  // callback without an allocation).
  engine::AlphaGroup* panel = levelCompletePanel;
  engine::Tween2::Fade(*levelCompletePanel, 0.0f, 1.0f).OnComplete([panel] {
    panel->node().SetActive(false);
  });
}

void UIController::ClearLevelComplete() {
  // Stopping comes first: a routine still in its one-second wait would otherwise put the banner up
  // after this call.
  StopRoutine(levelComplete_);
  if (levelCompletePanel) levelCompletePanel->node().SetActive(false);
  SetActive(levelCompleteParticle, false);
  // Undoes the routine's first step, which hid the game panel.
  SetActive(gamePanel, true);
}

void UIController::ReloadButton() {
  if (flow) flow->ReloadLevel();
  engine::SoundPlayer::Play("buttonSound", 1, 1);
}

void UIController::UndoButton() {
  if (board) board->RequestUndo();
  engine::SoundPlayer::Play("buttonSound", 1, 1);
}

void UIController::MainMenu() {
  if (session && session->Mode().FromCode()) {
    CodePlay::Close();
  } else if (SaveScript* s = SceneSaveScript()) {
    s->SaveData();
  }
  engine::SoundPlayer::StopAll();
  engine::SoundPlayer::ReleaseClips();
  engine::Engine::Current().LoadScene(0);
}

void UIController::ResetProgressButton() {
  engine::Settings::SetInt(engine::SettingKey::CurrentLevel, 0);
  HideMenu();
}

void UIController::PrevLevelButton() {
  const int32_t c = engine::Settings::GetInt(engine::SettingKey::CurrentLevel);
  engine::Settings::SetInt(engine::SettingKey::CurrentLevel, c - 1 > 0 ? c - 1 : LevelsCount());
  HideMenu();
}

void UIController::NextLevelButton() {
  const int32_t c = engine::Settings::GetInt(engine::SettingKey::CurrentLevel);
  engine::Settings::SetInt(engine::SettingKey::CurrentLevel, c + 1 <= LevelsCount() ? c + 1 : 0);
  HideMenu();
}

void UIController::HideDevPanelButton() {
  SetActive(devPanel, false);
}

void TapToPlayButton::OnPointerDown() {
  if (flow) flow->OnTapPerformed();
}

}  // namespace railslide
