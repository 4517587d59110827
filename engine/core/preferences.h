// The preference store: integers and floats by text key, kept in a small text file.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using PreferenceValue = std::variant<int, float>;

struct PreferencesText {
  std::map<std::string, PreferenceValue> entries;  // every well-formed line
  std::vector<std::string> problems;               // one per dropped line, naming it
};

// Reads the file's text line by line; a damaged line is dropped alone.
PreferencesText ParsePreferences(std::string_view text);
// The file's text for `entries`, one line each, in key order.
std::string FormatPreferences(const std::map<std::string, PreferenceValue>& entries);
// The same text into `text`, replacing what it held; its storage is reused.
void FormatPreferencesInto(const std::map<std::string, PreferenceValue>& entries,
                           std::string& text);

// File format, one entry per line: "int <key> <value>" or "float <key> <value>".
// Keys are printable ASCII without spaces. Every write replaces the file atomically, on the file
// writer's thread at the end of the frame; a value set again unchanged writes nothing.
class Preferences {
 public:
  static constexpr const char* kFileName = "preferences.txt";

  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);

  // Drops the cached entries; the next access reads the file in the data folder again.
  static void Reload();
  // Full path of the file in the current data folder.
  static std::string FilePath();

 private:
  using Value = PreferenceValue;
  static std::map<std::string, Value>& Entries();
  static void EnsureLoaded();
  static void Persist();
  template <typename T>
  static void Set(const std::string& key, T value);
};

}  // namespace engine
