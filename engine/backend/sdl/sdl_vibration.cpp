// Haptics and rumble.
#include "engine/backend/sdl/sdl_vibration.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/backend/sdl/sdl_page.h"

namespace engine::sdl {

// Keeps at most one output open, a haptic device that can rumble or else a game controller; Rescan
// picks it and Rumble plays on it.
SdlVibration::~SdlVibration() {
  Close();
}

// Nulling both handles lets Rescan and the destructor call this repeatedly without a double close.
void SdlVibration::Close() {
  if (haptic_) SDL_HapticClose(haptic_);
  if (controller_) SDL_GameControllerClose(controller_);
  haptic_ = nullptr;
  controller_ = nullptr;
}

void SdlVibration::Rescan() {
  Close();
  if (SDL_WasInit(SDL_INIT_HAPTIC)) {
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        haptic_ = h;
      } else if (h) {
        SDL_HapticClose(h);
      }
    }
  }
  if (!haptic_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
      // SDL counts opens per controller, so closing this handle leaves the platform's own one
      // usable.
      if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    }
  }
}

void SdlVibration::Rumble(float seconds, float strength) {
  const Uint32 ms = static_cast<Uint32>(std::lround(std::max(0.0f, seconds) * 1000.0f));
  const float s = std::clamp(strength, 0.0f, 1.0f);
  if (haptic_) {
    SDL_HapticRumblePlay(haptic_, s, ms);
  } else if (controller_) {
    const Uint16 level = static_cast<Uint16>(std::lround(s * 0xFFFF));
    SDL_GameControllerRumble(controller_, level, level, ms);
  } else {
    // A phone in the browser has no controller but buzzes itself.
    PageVibrate(static_cast<int>(ms));
  }
}

}  // namespace engine::sdl
