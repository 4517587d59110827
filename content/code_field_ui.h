// The level selector's code row: the field, PASTE and PLAY, and the line that says why a code
// was refused.
#pragma once

#include "engine/core/node.h"

namespace railslide {

class CodeField;

CodeField* BuildCodeField(engine::Node* screen);

}  // namespace railslide
