// The player's language choice, kept in the preference store, over the system's language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LanguageChoice {
 public:
  // The preference entry: 0 (or none) follows the system, another value is a Language id.
  static constexpr const char* kPreferenceKey = "language";

  // The stored choice; an id this build does not ship is logged and read as 0.
  static int Chosen();
  // Shows the interface in the chosen language or, without a choice, the system's (the
  // environment on the desktop, the browser's once SetSystemLanguages has been called).
  static void Apply();
  // Steps the choice on (the system's, then each shipped language in turn), stores it and
  // applies it. Texts already on screen keep their language until their scene is built again.
  static void Next();
  // The settings switch's caption in the current language.
  static std::string Caption();

  // Replaces the system's wishes, most wanted first (the browser build's languages).
  static void SetSystemLanguages(std::vector<std::string> languages);
};

// For the browser build: navigator.languages joined by commas ("de-DE,de,en"). Applies at once
// unless the player has chosen a language in the settings.
void UseBrowserLanguages(std::string_view commaSeparated);

}  // namespace engine
