// Settings panel switches.
#include "engine/framework/settings_panel.h"

#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/framework/sequence.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"

namespace engine {

void SettingsPanel::OnCreate() { instance_ = this; }

void SettingsPanel::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void SettingsPanel::Open() {
  node().SetLocalScale({1, 1, 1});
  node().SetActive(true);
}

void SettingsPanel::Hide(bool immediately) {
  if (immediately || !node().ActiveSelf()) {
    node().SetActive(false);
    return;
  }
  Node* n = &node();
  Tween2::Scale(*n, {0, 0, 0}, 0.15f).OnComplete([h = Handle<Node>(n)] {
    if (h) {
      h->SetActive(false);
      h->SetLocalScale({1, 1, 1});
    }
  });
}

void SettingsPanel::CycleInterfaceScale() {
  PlayerOptions::SetInterfaceScalePercent(PlayerOptions::NextInterfaceScale(PlayerOptions::InterfaceScalePercent()));
  if (onChanged) onChanged();
}

bool SettingsPanel::IsOpen() const { return node().ActiveSelf(); }

bool SettingsPanel::SoundOn() const { return Settings::GetInt(SettingKey::Volume) != 0; }

void SettingsPanel::SetSound(bool on) {
  Settings::SetInt(SettingKey::Volume, on ? 1 : 0);
  SoundPlayer::RaiseVolumeChanged(on ? 1.0f : 0.0f);
  if (onChanged) onChanged();
}

bool SettingsPanel::VibrationOn() const { return Settings::VibrationOn(); }

void SettingsPanel::SetVibration(bool on) {
  Settings::SetInt(SettingKey::Vibration, on ? 1 : 0);
  if (onChanged) onChanged();
}

}  // namespace engine
