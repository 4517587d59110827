// The settings panel: sound, vibration, volumes, language, interface size, motion, colours, full
// screen and how the result window moves on. Built hidden on `canvas`.
#pragma once

namespace engine {
class Node;
class SettingsPanel;
}  // namespace engine

namespace railslide {

engine::SettingsPanel* BuildSettingsPanel(engine::Node* canvas);

}  // namespace railslide
