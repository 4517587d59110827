// The framework's settings panel model: sound and vibration switches, shown and hidden.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

// The panel's node is the visible panel; opening and closing switch it. The sound switch writes
// the settings entry `Volume` (1 or 0) and raises the sound player's volume-change notification
// with 1.0 or 0.0; the vibration switch writes `Vibration`; the language switch steps the
// language choice and builds the active scene again, so every label is shown in the new one, and
// opens that scene's panel.
class SettingsPanel final : public Component {
 public:
  static SettingsPanel* Instance() { return instance_.Get(); }

  void Open();
  // Closes with the panel's animation (a short scale-out) or, with `immediately`, at once.
  void Hide(bool immediately);
  bool IsOpen() const;
  void Toggle() { IsOpen() ? Hide(false) : Open(); }

  bool SoundOn() const;
  void SetSound(bool on);
  void ToggleSound() { SetSound(!SoundOn()); }
  bool VibrationOn() const;
  void SetVibration(bool on);
  void ToggleVibration() { SetVibration(!VibrationOn()); }
  void NextLanguage();
  // The player's options (PlayerOptions), each kept across runs and applied at once.
  // 100 %, 125 %, 150 % of the interface's size.
  void CycleInterfaceScale();
  // A tenth of the volume down or up.
  void MusicDown() { StepVolume(true, -1); }
  void MusicUp() { StepVolume(true, 1); }
  void EffectsDown() { StepVolume(false, -1); }
  void EffectsUp() { StepVolume(false, 1); }
  void ToggleReducedMotion();
  void ToggleColourBlindPalette();
  void ToggleFullscreen();
  void ToggleNextLevelOnNext();
  // Raised after the palette setting changes, for the content to recolour what it owns.
  static inline std::function<void()> onPaletteChanged;

  // Called after every switch change so the content can refresh the switch pictures.
  std::function<void()> onChanged;
  // A setting changed outside the panel (F11, the browser's own full-screen keys): the panel,
  // open or not, shows the stored value.
  static void ShowStoredSettings();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void StepVolume(bool music, int tenths);
  static inline Handle<SettingsPanel> instance_;
};

}  // namespace engine
