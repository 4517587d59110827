// Player options over the preference store, checked on every read.
#include "engine/framework/player_options.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

bool Allowed(int percent) {
  return percent == 100 || percent == 125 || percent == 150;
}

}  // namespace

int PlayerOptions::InterfaceScalePercent() {
  const int stored = Preferences::GetInt(kInterfaceScaleKey, 100);
  if (Allowed(stored)) return stored;
  Log::Error(std::string("Preference ") + kInterfaceScaleKey + " is " + std::to_string(stored) +
             ", not 100, 125 or 150; the interface stays at 100 %");
  return 100;
}

void PlayerOptions::SetInterfaceScalePercent(int percent) {
  if (!Allowed(percent)) return;
  Preferences::SetInt(kInterfaceScaleKey, percent);
  Apply();
}

int PlayerOptions::NextInterfaceScale(int percent) {
  return percent >= 150 ? 100 : percent >= 125 ? 150 : 125;
}

void PlayerOptions::Apply() {
  if (Engine* e = Engine::CurrentOrNull())
    e->Ui().SetInterfaceScale(static_cast<float>(InterfaceScalePercent()) / 100.0f);
}

}  // namespace engine
