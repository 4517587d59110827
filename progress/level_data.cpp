// Guarded writes into the progress record's arrays.
#include "progress/level_data.h"

#include <string>

#include "engine/core/log.h"

namespace railslide {
namespace {

// Sends the three setters' writes through one helper, which takes the array pointer by reference
// because WriteAt may create a missing array, and turns a refused index into a log line naming the
// field and a false result.
bool Store(IntArray& array, int32_t index, int32_t value, const char* field) {
  if (WriteAt(array, index, value)) return true;
  engine::Log::Error(std::string("LevelData: index ") + std::to_string(index) +
                     " is out of range for " + field + "; value not stored");
  return false;
}

}  // namespace

bool LevelData::SetTrain(int32_t vehicle, int32_t value) {
  return Store(trainsList, vehicle, value, "trainsList");
}
bool LevelData::SetStars(int32_t level, int32_t value) {
  return Store(totalStars, level, value, "totalStars");
}
bool LevelData::SetLevelOpen(int32_t level, int32_t value) {
  return Store(levelOpen, level, value, "levelOpen");
}

}  // namespace railslide
