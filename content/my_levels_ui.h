// The "my levels" screen, reached from the editor.
#pragma once

#include "engine/core/node.h"

namespace railslide {

class MyLevelsScreen;

// `backTo` is the screen it opens from and returns to.
MyLevelsScreen* BuildMyLevels(engine::Node* parent, engine::Node* backTo);

}  // namespace railslide
