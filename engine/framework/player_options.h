// The player's own settings beyond the sound and vibration switches, kept in the preference store.
#pragma once

namespace engine {

class PlayerOptions {
 public:
  static constexpr const char* kInterfaceScaleKey = "interfaceScale";
  // Interface scale in percent: 100, 125 or 150. A stored value of any other kind reads as 100
  // and is reported; it stays in the file until the player picks a scale.
  static int InterfaceScalePercent();
  static void SetInterfaceScalePercent(int percent);
  // 100 -> 125 -> 150 -> 100.
  static int NextInterfaceScale(int percent);
  // Hands the stored scale to the interface toolkit of the current engine.
  static void Apply();
};

}  // namespace engine
