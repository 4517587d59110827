// Settings panel switches.
#include "engine/framework/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/framework/language_choice.h"
#include "engine/framework/player_options.h"
#include "engine/framework/sequence.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"

namespace engine {
namespace {

// Opens the panel of the scene built after a language change, so the player sees the switch in
// the new language and can step on to the next.
class ReopenSettingsAfterLoad final : public Component {
 public:
  // The panel that asked for the change. It may still be the registered instance for some frames,
  // and must not be taken for the new one.
  Handle<SettingsPanel> previous;
  // Gives up at the tenth update without a new panel, so the helper does not linger when the scene
  // has none.
  int framesLeft = 10;

  void OnUpdate() override {
    SettingsPanel* panel = SettingsPanel::Instance();
    if (panel && panel != previous.Get()) {
      panel->Open();
      node().Destroy();
    } else if (--framesLeft <= 0) {
      node().Destroy();
    }
  }
};

}  // namespace

void SettingsPanel::OnCreate() {
  instance_ = this;
}

void SettingsPanel::OnDestroy() {
  // A newer panel may have registered before this one is destroyed; its registration must stay.
  if (instance_.Get() == this) instance_.Reset();
}

void SettingsPanel::ShowStoredSettings() {
  if (SettingsPanel* panel = Instance(); panel && panel->onChanged) panel->onChanged();
}

void SettingsPanel::Open() {
  // Full size comes first, so a scale left over from hiding is not shown.
  node().SetLocalScale({1, 1, 1});
  node().SetActive(true);
}

void SettingsPanel::Hide(bool immediately) {
  // A panel that is already inactive has nothing to animate.
  if (immediately || !node().ActiveSelf()) {
    node().SetActive(false);
    return;
  }
  Node* n = &node();
  Tween2::Scale(*n, {0, 0, 0}, 0.15f).OnComplete([h = Handle<Node>(n)] {
    if (h) {
      // Deactivated before the scale is restored, so the panel does not flash up at full size. The
      // restored scale leaves the node ready to be shown again.
      h->SetActive(false);
      h->SetLocalScale({1, 1, 1});
    }
  });
}

namespace {

// Tenths, so that ten presses always reach an end exactly.
float Step(float volume, int tenths) {
  // Rounding to whole tenths stops float error from building up and pulls odd values onto the
  // grid: 0.25 one step up is 3.5, rounded to 4, giving 0.4. One step down from 0 is clamped to 0.
  return std::clamp(std::round(volume * 10.0f + static_cast<float>(tenths)), 0.0f, 10.0f) / 10.0f;
}

}  // namespace

void SettingsPanel::CycleInterfaceScale() {
  // Starts from the checked value, so a bad stored scale counts as 100 and steps to 125.
  PlayerOptions::SetInterfaceScalePercent(
      PlayerOptions::NextInterfaceScale(PlayerOptions::InterfaceScalePercent()));
  // Called after the store is written, so a listener that reads the option back gets the new
  // value.
  if (onChanged) onChanged();
}

void SettingsPanel::StepVolume(bool music, int tenths) {
  if (music) {
    PlayerOptions::SetMusicVolume(Step(PlayerOptions::MusicVolume(), tenths));
  } else {
    PlayerOptions::SetEffectsVolume(Step(PlayerOptions::EffectsVolume(), tenths));
  }
  if (onChanged) onChanged();
}

void SettingsPanel::ToggleReducedMotion() {
  PlayerOptions::SetReducedMotion(!PlayerOptions::ReducedMotion());
  if (onChanged) onChanged();
}

void SettingsPanel::ToggleColourBlindPalette() {
  PlayerOptions::SetColourBlindPalette(!PlayerOptions::ColourBlindPalette());
  // Shared by all panels, unlike onChanged, and raised first so the content has recoloured before
  // the switch pictures refresh.
  if (onPaletteChanged) onPaletteChanged();
  if (onChanged) onChanged();
}

void SettingsPanel::ToggleNextLevelOnNext() {
  PlayerOptions::SetNextLevelOnNext(!PlayerOptions::NextLevelOnNext());
  if (onChanged) onChanged();
}

void SettingsPanel::ToggleFullscreen() {
  // The stored choice flips now, while the window follows once it takes the request. A second
  // press before that flips the choice back and replaces the request.
  PlayerOptions::SetFullscreen(!PlayerOptions::Fullscreen());
  if (onChanged) onChanged();
}

bool SettingsPanel::IsOpen() const {
  return node().ActiveSelf();
}

bool SettingsPanel::SoundOn() const {
  return Settings::GetInt(SettingKey::Volume) != 0;
}

void SettingsPanel::SetSound(bool on) {
  // Stored before the notification, because new cues read the entry while running ones are muted
  // by the notification.
  Settings::SetInt(SettingKey::Volume, on ? 1 : 0);
  SoundPlayer::RaiseVolumeChanged(on ? 1.0f : 0.0f);
  if (onChanged) onChanged();
}

bool SettingsPanel::VibrationOn() const {
  return Settings::VibrationOn();
}

void SettingsPanel::SetVibration(bool on) {
  Settings::SetInt(SettingKey::Vibration, on ? 1 : 0);
  if (onChanged) onChanged();
}

void SettingsPanel::NextLanguage() {
  LanguageChoice::Next();
  if (onChanged) onChanged();
  Engine& engine = Engine::Current();
  // The helper lives in the persistent scene, not in the active one that is about to be built
  // again.
  engine.PersistentScene()
      .CreateNode("ReopenSettings")
      ->AddComponent<ReopenSettingsAfterLoad>()
      ->previous = this;
  // Loading the active scene by its own name rebuilds it, so its labels are made in the language
  // just chosen.
  engine.LoadScene(engine.ActiveScene().Name());
}

}  // namespace engine
