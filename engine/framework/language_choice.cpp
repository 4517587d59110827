// Language choice: the preference entry, the system's wishes and the settings caption.
#include "engine/framework/language_choice.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/services.h"
#include "engine/i18n/translation.h"

namespace engine {
namespace {

struct SystemLanguages {
  std::optional<std::vector<std::string>> override;
};

std::optional<std::vector<std::string>>& SystemOverride() {
  return Services::Current().Get<SystemLanguages>().override;
}

}  // namespace

int LanguageChoice::Chosen() {
  const int id = Preferences::GetInt(kPreferenceKey, 0);
  if (id == 0 || Translation::ById(id)) return id;
  // Kept in the file: a later build that ships this language will honour it again.
  Log::Warning("Preferences: language " + std::to_string(id) +
               " is not one this build ships; following the system's language");
  return 0;
}

void LanguageChoice::Apply() {
  const int id = Chosen();
  if (const Language* chosen = id ? Translation::ById(id) : nullptr) {
    Translation::Use(chosen->code);
    return;
  }
  const std::vector<std::string> wishes =
      SystemOverride() ? *SystemOverride() : Translation::FromEnvironment();
  Translation::Use(Translation::Match(wishes));
}

void LanguageChoice::Next() {
  const std::vector<Language> shipped = Translation::Shipped();
  const int id = Chosen();
  int next = shipped.front().id;
  if (id != 0) {
    next = 0;
    for (size_t i = 0; i < shipped.size(); ++i) {
      if (shipped[i].id == id && i + 1 < shipped.size()) next = shipped[i + 1].id;
    }
  }
  Preferences::SetInt(kPreferenceKey, next);
  Apply();
}

std::string LanguageChoice::Caption() {
  const Language* chosen = Translation::ById(Chosen());
  // TRANSLATORS: the language switch when it follows the device's language.
  if (!chosen) return Tr("LANGUAGE: AUTO");
  // TRANSLATORS: %s is a language's own name in capitals, such as DEUTSCH.
  return Format(Tr("LANGUAGE: %s"), chosen->name);
}

void LanguageChoice::SetSystemLanguages(std::vector<std::string> languages) {
  SystemOverride() = std::move(languages);
}

void UseBrowserLanguages(std::string_view commaSeparated) {
  LanguageChoice::SetSystemLanguages(Translation::FromList(commaSeparated));
  LanguageChoice::Apply();
}

}  // namespace engine
