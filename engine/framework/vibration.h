// Vibration: a short and a long buzz through whatever device the backend found.
#pragma once

#include "engine/core/services.h"

namespace engine {

// Implemented by a backend (SDL haptics or controller rumble). Contract: Rumble is called on the
// frame loop, returns at once, and does nothing when no device is present.
class VibrationDevice {
 public:
  virtual ~VibrationDevice() = default;
  virtual void Rumble(float seconds, float strength) = 0;
};

class Vibration {
 public:
  static constexpr float kShortSeconds = 0.05f;
  static constexpr float kLongSeconds = 0.4f;

  static void VibrateShort() { Vibrate(kShortSeconds); }
  static void VibrateLong() { Vibrate(kLongSeconds); }
  static void Vibrate(float seconds) {
    if (VibrationDevice* device = State().device) device->Rumble(seconds, 0.8f);
  }
  // The backend's device, or nullptr for none (headless). Not owned.
  static void SetDevice(VibrationDevice* device) { State().device = device; }

 private:
  struct DeviceInUse {
    VibrationDevice* device = nullptr;
  };
  static DeviceInUse& State() { return Services::Current().Get<DeviceInUse>(); }
};

}  // namespace engine
