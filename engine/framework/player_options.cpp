// Player options over the preference store, checked on every read.
#include "engine/framework/player_options.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Reads and writes the player's choices through the preference store and hands the ones the engine
// must act on to its interface and audio. Reads pass through shared checks that log a bad value
// and fall back to a default. The scale and volume setters store first and then call Apply, which
// reads the values back, so what reaches the engine has passed those checks. Fullscreen takes
// another path: the choice is left in a one-place request that the window's side collects.
bool AllowedScale(int percent) {
  return percent == 100 || percent == 125 || percent == 150;
}

// Three states: empty when nothing is asked for, otherwise the wanted mode. A second request
// before the first is taken replaces it.
std::optional<bool>& FullscreenRequest() {
  static std::optional<bool> request;
  return request;
}

// A switch stored as 0 or 1.
bool Switch(const char* key) {
  const int stored = Preferences::GetInt(key, 0);
  if (stored == 0 || stored == 1) return stored == 1;
  // The store is not corrected here, so each further read of the same bad value logs again.
  Log::Error(std::string("Preference ") + key + " is " + std::to_string(stored) +
             ", not 0 or 1; it counts as 0");
  return false;
}

float Volume(const char* key) {
  const float stored = Preferences::GetFloat(key, 1.0f);
  // The finite check turns away NaN and infinity; a stored 1.5 fails the range and reads as full
  // volume.
  if (std::isfinite(stored) && stored >= 0.0f && stored <= 1.0f) return stored;
  Log::Error(std::string("Preference ") + key + " is " + std::to_string(stored) +
             ", not between 0 and 1; it counts as 1");
  return 1.0f;
}

}  // namespace

int PlayerOptions::InterfaceScalePercent() {
  const int stored = Preferences::GetInt(kInterfaceScaleKey, 100);
  if (AllowedScale(stored)) return stored;
  Log::Error(std::string("Preference ") + kInterfaceScaleKey + " is " + std::to_string(stored) +
             ", not 100, 125 or 150; the interface stays at 100 %");
  return 100;
}

void PlayerOptions::SetInterfaceScalePercent(int percent) {
  // A refused value leaves both the store and the engine untouched.
  if (!AllowedScale(percent)) return;
  Preferences::SetInt(kInterfaceScaleKey, percent);
  Apply();
}

int PlayerOptions::NextInterfaceScale(int percent) {
  // Thresholds rather than equality, so a value between steps moves up to the next one: 110 gives
  // 125, 130 gives 150.
  return percent >= 150 ? 100 : percent >= 125 ? 150 : 125;
}

float PlayerOptions::MusicVolume() {
  return Volume(kMusicVolumeKey);
}
float PlayerOptions::EffectsVolume() {
  return Volume(kEffectsVolumeKey);
}

void PlayerOptions::SetMusicVolume(float volume) {
  Preferences::SetFloat(kMusicVolumeKey, std::clamp(volume, 0.0f, 1.0f));
  Apply();
}

void PlayerOptions::SetEffectsVolume(float volume) {
  Preferences::SetFloat(kEffectsVolumeKey, std::clamp(volume, 0.0f, 1.0f));
  Apply();
}

bool PlayerOptions::ReducedMotion() {
  return Switch(kReducedMotionKey);
}
void PlayerOptions::SetReducedMotion(bool on) {
  Preferences::SetInt(kReducedMotionKey, on ? 1 : 0);
}
bool PlayerOptions::ColourBlindPalette() {
  return Switch(kColourBlindKey);
}
void PlayerOptions::SetColourBlindPalette(bool on) {
  Preferences::SetInt(kColourBlindKey, on ? 1 : 0);
}

bool PlayerOptions::NextLevelOnNext() {
  return Switch(kNextLevelOnNextKey);
}
void PlayerOptions::SetNextLevelOnNext(bool on) {
  Preferences::SetInt(kNextLevelOnNextKey, on ? 1 : 0);
}

bool PlayerOptions::Fullscreen() {
  return Switch(kFullscreenKey);
}

void PlayerOptions::SetFullscreen(bool on) {
  RememberFullscreen(on);
  // Set only here and not in RememberFullscreen, because a change the window made itself must not
  // come back to it as a request.
  FullscreenRequest() = on;
}

void PlayerOptions::RememberFullscreen(bool on) {
  Preferences::SetInt(kFullscreenKey, on ? 1 : 0);
}

std::optional<bool> PlayerOptions::TakeFullscreenRequest() {
  const std::optional<bool> r = FullscreenRequest();
  // Cleared after the copy, so the same request is not handed out twice.
  FullscreenRequest().reset();
  return r;
}

void PlayerOptions::Apply() {
  Engine* e = Engine::CurrentOrNull();
  // Without an engine the setters still store; the values take effect at the next Apply that finds
  // one.
  if (!e) return;
  // The interface takes a factor, not a percentage: 125 becomes 1.25.
  e->Ui().SetInterfaceScale(static_cast<float>(InterfaceScalePercent()) / 100.0f);
  e->Audio().SetBusVolume(AudioBus::Music, MusicVolume());
  e->Audio().SetBusVolume(AudioBus::Effects, EffectsVolume());
}

}  // namespace engine
