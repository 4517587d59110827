// Settings store over the preference store.
#include "engine/framework/settings.h"

#include "engine/core/preferences.h"
#include "engine/core/services.h"

namespace engine {

namespace {
// Maps each setting to a prefixed key in the preference store and supplies a default for entries
// not yet written. The defaults sit in the current services and are looked up on each read, so a
// changed default shows at once in unwritten entries. The enum's values index both the defaults
// and the cached keys, so a new entry must be added to both arrays, in enum order, and to Name.
struct SettingDefaults {
  std::array<int, 3> values{1, 1, 0};
};
}  // namespace

std::array<int, 3>& Settings::Defaults() {
  return Services::Current().Get<SettingDefaults>().values;
}

const char* Settings::Name(SettingKey key) {
  switch (key) {
    case SettingKey::Vibration:
      return "Vibration";
    case SettingKey::Volume:
      return "Volume";
    case SettingKey::CurrentLevel:
      return "CurrentLevel";
  }
  return "Unknown";
}

std::string Settings::PreferenceKey(SettingKey key) {
  // Volume becomes "settings_Volume". Changing a name would leave values already stored under the
  // old key unread.
  return std::string("settings_") + Name(key);
}

namespace {
// Built once: entries are read every move, and a read should not build a string.
const std::string& CachedKey(SettingKey key) {
  static const std::array<std::string, 3> keys{Settings::PreferenceKey(SettingKey::Vibration),
                                               Settings::PreferenceKey(SettingKey::Volume),
                                               Settings::PreferenceKey(SettingKey::CurrentLevel)};
  return keys[static_cast<size_t>(key)];
}
}  // namespace

int Settings::GetInt(SettingKey key) {
  return Preferences::GetInt(CachedKey(key), Defaults()[static_cast<size_t>(key)]);
}

void Settings::SetInt(SettingKey key, int value) {
  Preferences::SetInt(CachedKey(key), value);
}

void Settings::SetDefault(SettingKey key, int value) {
  // Held in memory only; a value already in the store still wins.
  Defaults()[static_cast<size_t>(key)] = value;
}

}  // namespace engine
