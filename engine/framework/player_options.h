// The player's own settings beyond the sound and vibration switches, kept in the preference store.
#pragma once

#include <optional>

namespace engine {

// Every read checks the stored value: one of the wrong kind or out of range reads as the
// default and is reported, and stays in the file until the player changes that setting.
// Defaults leave the game as it always looked and sounded.
class PlayerOptions {
 public:
  static constexpr const char* kInterfaceScaleKey = "interfaceScale";
  static constexpr const char* kFullscreenKey = "fullscreen";
  static constexpr const char* kMusicVolumeKey = "musicVolume";
  static constexpr const char* kEffectsVolumeKey = "effectsVolume";
  static constexpr const char* kReducedMotionKey = "reducedMotion";
  static constexpr const char* kColourBlindKey = "colourBlindPalette";
  static constexpr const char* kNextLevelOnNextKey = "nextLevelOnNext";

  // Interface scale in percent: 100, 125 or 150.
  static int InterfaceScalePercent();
  static void SetInterfaceScalePercent(int percent);
  // 100 -> 125 -> 150 -> 100.
  static int NextInterfaceScale(int percent);

  // 0 to 1, default 1.
  static float MusicVolume();
  static void SetMusicVolume(float volume);
  static float EffectsVolume();
  static void SetEffectsVolume(float volume);

  // No camera glides, shakes or flying icons; slides and fades short.
  static bool ReducedMotion();
  static void SetReducedMotion(bool on);
  // Gold bars, tunnel mouths, the route and the empty slot told apart by brightness and shape too.
  static bool ColourBlindPalette();
  static void SetColourBlindPalette(bool on);

  // The result window waits for NEXT instead of moving on by itself.
  static bool NextLevelOnNext();
  static void SetNextLevelOnNext(bool on);

  static bool Fullscreen();
  // Stores the choice and asks the window to follow it (TakeFullscreenRequest).
  static void SetFullscreen(bool on);
  // Stores a change the window made itself (F11).
  static void RememberFullscreen(bool on);
  // The window's side: a change asked for since the last call, once.
  static std::optional<bool> TakeFullscreenRequest();

  // Hands the stored interface scale and volumes to the current engine.
  static void Apply();
};

}  // namespace engine
