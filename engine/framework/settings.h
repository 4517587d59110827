// The framework's settings store: a few integer entries kept in the preference store.
#pragma once

#include <array>
#include <string>

namespace engine {

enum class SettingKey : int { Vibration = 0, Volume = 1, CurrentLevel = 2 };

// Entries live in the preference store under "settings_" followed by the entry name. An entry
// never written reads its configured default (SetDefault, set by the content at start-up).
class Settings {
 public:
  static int GetInt(SettingKey key);
  static void SetInt(SettingKey key, int value);
  static void SetDefault(SettingKey key, int value);
  static std::string PreferenceKey(SettingKey key);
  static const char* Name(SettingKey key);
  static bool VibrationOn() { return GetInt(SettingKey::Vibration) != 0; }

 private:
  static std::array<int, 3>& Defaults();
};

}  // namespace engine
