// The level editor's screen, built beside the menu's other screens.
#pragma once

#include "engine/core/node.h"

namespace railslide {

class LevelEditor;

// `mainScreen` is where the editor returns to; the button that opens it goes on that screen.
LevelEditor* BuildLevelEditor(engine::Node* canvas, engine::Node* mainScreen);

}  // namespace railslide
