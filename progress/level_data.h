// The progress record of a scene: currency, vehicles, the level to play, stars and unlocks.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "progress/int_array.h"

namespace railslide {

class LevelsDatabase;

// Fields are authored with the scene and replaced by the save component's load. Arrays may be
// shorter than the content expects (or absent) when a save file says so; read and write their
// entries through the accessors below, which never go out of bounds.
class LevelData : public engine::Component {
 public:
  LevelsDatabase* LevelsDatabaseRef = nullptr;  // never saved
  int32_t money = 0;
  IntArray trainsList;  // per vehicle: 1 owned, anything else not
  int32_t selectedTrain = 0;
  int32_t selectedLevel = 0;
  IntArray totalStars;  // per level: stars of the latest result, 0 to 3
  IntArray levelOpen;   // per level: 1 unlocked, anything else locked

  // Past the end (or negative) reads 0: not owned, no stars, locked.
  int32_t GetTrain(int32_t vehicle) const { return ReadAt(trainsList, vehicle); }
  int32_t GetStars(int32_t level) const { return ReadAt(totalStars, level); }
  int32_t GetLevelOpen(int32_t level) const { return ReadAt(levelOpen, level); }

  // Past the end grows the array with zeros. A negative index, or one beyond kMaxArrayIndex, is
  // logged as an error and changes nothing; the result says whether the value was stored.
  bool SetTrain(int32_t vehicle, int32_t value);
  bool SetStars(int32_t level, int32_t value);
  bool SetLevelOpen(int32_t level, int32_t value);
};

}  // namespace railslide
