// Pause menu and the keys of the game scene.
#include "flow/pause_menu.h"

#include "board/scene/level_controller.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/framework/settings_panel.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "flow/game_controller.h"
#include "flow/moves_counter.h"
#include "flow/ui_controller.h"

namespace railslide {

using engine::Input;
using engine::Key;

namespace {

bool AnyKeyDown() {
  for (Key k : {Key::Enter, Key::Space, Key::Left, Key::Right, Key::Up, Key::Down, Key::W, Key::A,
                Key::S, Key::D, Key::Z, Key::Backspace}) {
    if (Input::GetKeyDown(k)) return true;
  }
  return false;
}

// A press that no button takes (a button's press keeps its own meaning, RESTART or MENU).
bool PressOffButtons() {
  if (!Input::GetMouseButtonDown()) return false;
  const engine::UiHit hit = engine::Engine::Current().Ui().HitTest(Input::mousePosition());
  return !(hit.target && hit.interactable);
}

}  // namespace

// Freezes the game by setting the time scale to 0 under a panel, and routes the scene's keys. The
// panel's active state is the only record of being paused, so Open and Close both test it before
// touching the held time scale. BoardInPlay decides whether a key may start the level or open the
// menu and, through a callback given to the UI system, whether the arrows belong to the game.
bool PauseMenu::IsOpen() const {
  return panel && panel->ActiveSelf();
}

void PauseMenu::Open() {
  // A second Open would store 0 as the held scale, and Close would then leave the game frozen.
  if (!panel || IsOpen()) return;
  heldTimeScale_ = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  panel->SetActive(true);
}

void PauseMenu::Close() {
  if (!IsOpen()) return;
  panel->SetActive(false);
  engine::Time::SetTimeScale(heldTimeScale_);
}

void PauseMenu::ResumeButton() {
  Close();
}

void PauseMenu::RestartButton() {
  Close();
  if (ui) ui->ReloadButton();
}

void PauseMenu::SettingsButton() {
  if (engine::SettingsPanel* settings = engine::SettingsPanel::Instance()) settings->Open();
}

void PauseMenu::MenuButton() {
  Close();
  if (ui) ui->MainMenu();
}

bool PauseMenu::BoardInPlay() const {
  if (IsOpen()) return false;
  if (const engine::SettingsPanel* settings = engine::SettingsPanel::Instance();
      settings && settings->IsOpen()) {
    return false;
  }
  if (movesCounter && movesCounter->window && movesCounter->window->ActiveSelf()) return false;
  return !(ui && ui->feedbackPopUp && ui->feedbackPopUp->ActiveSelf());
}

void PauseMenu::OnUpdate() {
  if (Input::GetKeyDown(Key::Escape)) {
    engine::SettingsPanel* settings = engine::SettingsPanel::Instance();
    if (settings && settings->IsOpen()) {
      settings->Hide(true);
    } else if (IsOpen()) {
      Close();
    } else if (ui && ui->gamePanel && ui->gamePanel->ActiveSelf() && BoardInPlay()) {
      Open();
    }
    return;
  }
  if (board && board->Riding() && !IsOpen() && (PressOffButtons() || AnyKeyDown())) {
    board->SkipRide();
    return;
  }
  if (board && BoardInPlay() && (Input::GetKeyDown(Key::Z) || Input::GetKeyDown(Key::Backspace))) {
    board->RequestUndo();
  }
  // The tap-to-play overlay gives way to a key as to a tap; an arrow's move goes ahead as well.
  if (!ui || !ui->menuPanel || !ui->menuPanel->ActiveSelf() || !BoardInPlay()) return;
  for (Key k : {Key::Enter, Key::Space, Key::Left, Key::Right, Key::Up, Key::Down, Key::W, Key::A,
                Key::S, Key::D}) {
    if (Input::GetKeyDown(k)) {
      if (flow) flow->OnTapPerformed();
      return;
    }
  }
}

void PauseMenu::OnCreate() {
  // The callback holds a handle, not a bare pointer, so it answers false once the component is
  // gone.
  engine::Engine::Current().Ui().arrowsForGame = [self = engine::Handle<PauseMenu>(this)] {
    const PauseMenu* p = self.Get();
    return p && p->BoardInPlay();
  };
}

void PauseMenu::OnDestroy() {
  // Leaving the scene while paused must not leave the next scene frozen.
  if (IsOpen()) engine::Time::SetTimeScale(heldTimeScale_);
  engine::Engine::Current().Ui().arrowsForGame = nullptr;
}

}  // namespace railslide
