// The settings panel, the same in the menu and in play.
#include "content/settings_ui.h"

#include <utility>

#include "content/palette.h"
#include "content/ui_kit.h"
#include "engine/framework/language_choice.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/i18n/translation.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace railslide {

using engine::Node;
namespace pal = palette;
using namespace ui;

namespace {

Node* SettingsBox(Node* canvas) {
  Node* n = Rect(canvas, "Settings", kCenter, {0, 0}, {440, 790});
  auto* image = n->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = 0.25f;
  // Solid: it opens over the pause menu, whose words must not read between its buttons.
  image->color = pal::kPanelSolid;
  return n;
}

}  // namespace

engine::SettingsPanel* BuildSettingsPanel(Node* canvas) {
  Node* settings = SettingsBox(canvas);
  auto* panel = settings->AddComponent<engine::SettingsPanel>();
  // A shade over the whole screen keeps presses and the focus inside the panel, and dims what
  // lies behind it.
  Node* shade = Rect(settings, "Shade", kCenter, {0, 0}, {8000, 8000});
  shade->AddComponent<engine::Image>()->color = {0, 0, 0, 0.35f};
  Label(settings, "Title", engine::Tr("SETTINGS"), 36, pal::kText, kTop, {0, -14}, {380, 50});
  const auto row = [&](const char* name, float y) {
    return TextButton(settings, name, "", pal::kButtonBlue, kTop, {0, y}, {340, 56}, 24);
  };
  const auto volume = [&](const char* name, float y, void (engine::SettingsPanel::*down)(),
                          void (engine::SettingsPanel::*up)()) {
    Node* line = Rect(settings, name, kTop, {0, y}, {400, 52});
    TextButton(line, "Down", "-", pal::kButtonBlue, kCenter, {-40, 0}, {48, 48}, 30)
        ->onClick.Add(panel, down);
    TextButton(line, "Up", "+", pal::kButtonBlue, kCenter, {170, 0}, {48, 48}, 30)
        ->onClick.Add(panel, up);
    auto* bar = Rect(line, "Level", kCenter, {65, 0}, {150, 16})->AddComponent<engine::Slider>();
    bar->fillColor = pal::kButtonGreen;
    return std::pair{line, bar};
  };
  engine::Button* sound = row("Sound", -76);
  auto [musicLine, musicBar] =
      volume("Music", -138, &engine::SettingsPanel::MusicDown, &engine::SettingsPanel::MusicUp);
  Label(musicLine, "Name", engine::Tr("MUSIC"), 22, pal::kText, kCenter, {-140, 0}, {120, 40});
  auto [effectsLine, effectsBar] = volume("Effects", -196, &engine::SettingsPanel::EffectsDown,
                                          &engine::SettingsPanel::EffectsUp);
  Label(effectsLine, "Name", engine::Tr("EFFECTS"), 22, pal::kText, kCenter, {-140, 0}, {120, 40});
  engine::Button* buzz = row("Vibration", -256);
  engine::Button* language = row("Language", -320);
  engine::Button* scale = row("Scale", -384);
  engine::Button* motion = row("Motion", -448);
  engine::Button* colours = row("Colours", -512);
  engine::Button* screen = row("FullScreen", -576);
  engine::Button* next = row("NextLevel", -640);
  TextButton(settings, "Close", engine::Tr("CLOSE"), pal::kButton, kBottom, {0, 22}, {200, 60}, 26)
      ->onClick.Add(panel, &engine::SettingsPanel::Toggle);
  sound->onClick.Add(panel, &engine::SettingsPanel::ToggleSound);
  buzz->onClick.Add(panel, &engine::SettingsPanel::ToggleVibration);
  language->onClick.Add(panel, &engine::SettingsPanel::NextLanguage);
  scale->onClick.Add(panel, &engine::SettingsPanel::CycleInterfaceScale);
  motion->onClick.Add(panel, &engine::SettingsPanel::ToggleReducedMotion);
  colours->onClick.Add(panel, &engine::SettingsPanel::ToggleColourBlindPalette);
  screen->onClick.Add(panel, &engine::SettingsPanel::ToggleFullscreen);
  next->onClick.Add(panel, &engine::SettingsPanel::ToggleNextLevelOnNext);
  const auto caption = [](engine::Button* b) {
    return b->node().Find("Caption")->GetComponent<engine::Text>();
  };
  panel->onChanged = [panel, soundText = caption(sound), buzzText = caption(buzz),
                      languageText = caption(language), scaleText = caption(scale),
                      motionText = caption(motion), coloursText = caption(colours),
                      screenText = caption(screen), nextText = caption(next), music = musicBar,
                      effects = effectsBar] {
    using Options = engine::PlayerOptions;
    soundText->text = panel->SoundOn() ? engine::Tr("SOUND: ON") : engine::Tr("SOUND: OFF");
    buzzText->text =
        panel->VibrationOn() ? engine::Tr("VIBRATION: ON") : engine::Tr("VIBRATION: OFF");
    languageText->text = engine::LanguageChoice::Caption();
    const int percent = Options::InterfaceScalePercent();
    scaleText->text = percent == 150   ? engine::Tr("SIZE: 150 %")
                      : percent == 125 ? engine::Tr("SIZE: 125 %")
                                       : engine::Tr("SIZE: 100 %");
    motionText->text =
        Options::ReducedMotion() ? engine::Tr("MOTION: REDUCED") : engine::Tr("MOTION: FULL");
    coloursText->text = Options::ColourBlindPalette() ? engine::Tr("COLOUR-BLIND: ON")
                                                      : engine::Tr("COLOUR-BLIND: OFF");
    screenText->text =
        Options::Fullscreen() ? engine::Tr("FULL SCREEN: ON") : engine::Tr("FULL SCREEN: OFF");
    nextText->text = Options::NextLevelOnNext() ? engine::Tr("NEXT LEVEL: ON NEXT")
                                                : engine::Tr("NEXT LEVEL: AUTO");
    music->SetValue(Options::MusicVolume());
    effects->SetValue(Options::EffectsVolume());
  };
  panel->onChanged();
  settings->SetActive(false);
  return panel;
}

}  // namespace railslide
