// Vibration: a short and a long buzz through whatever device the backend found.
#pragma once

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
  static void Vibrate(float seconds);
  // The backend's device, or nullptr for none (headless). Not owned.
  static void SetDevice(VibrationDevice* device) { device_ = device; }
  // Buzzes requested so far (tests read it; counts even without a device).
  static int RequestCount() { return requests_; }
  static void ResetCount() { requests_ = 0; }

 private:
  static inline VibrationDevice* device_ = nullptr;
  static inline int requests_ = 0;
};

inline void Vibration::Vibrate(float seconds) {
  ++requests_;
  if (device_) device_->Rumble(seconds, 0.8f);
}

}  // namespace engine
