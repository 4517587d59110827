// The save tool's JSON form of a Save: the six members in file order, an absent array as null.
#pragma once

#include <optional>
#include <string>

#include "progress/save.h"

namespace railslide {

// One line, e.g.
// {"sMoney":7,"sTrains":[1,0],"sTrain":0,"levelIndex":1,"totalStars":[3,0,0],"levelOpen":[1,1,0]}
std::string SaveToJson(const Save& save);

struct SaveJsonResult {
  std::optional<Save> save;
  std::string error;  // names the member or the parse position at fault
};

// Strict: exactly the six members, each once; integers in the 32-bit signed range; arrays of such
// integers or null. Anything else is refused rather than guessed at, since the result replaces a
// player's progress.
// A real save's JSON is a few hundred bytes.
inline constexpr size_t kMaxSaveJsonBytes = 1 << 20;
SaveJsonResult SaveFromJson(const std::string& text);

}  // namespace railslide
