// Vibration through SDL haptics or a game controller's rumble.
#pragma once

#include "engine/framework/vibration.h"

typedef struct _SDL_Haptic SDL_Haptic;
typedef struct _SDL_GameController SDL_GameController;

namespace engine::sdl {

// Uses the first haptic device that can rumble, else the first game controller; with neither,
// Rumble does nothing. Rescan after a controller is plugged in.
class SdlVibration final : public VibrationDevice {
 public:
  SdlVibration() = default;
  ~SdlVibration() override;
  SdlVibration(const SdlVibration&) = delete;
  SdlVibration& operator=(const SdlVibration&) = delete;

  void Rescan();
  void Rumble(float seconds, float strength) override;

 private:
  void Close();
  SDL_Haptic* haptic_ = nullptr;
  SDL_GameController* controller_ = nullptr;
};

}  // namespace engine::sdl
