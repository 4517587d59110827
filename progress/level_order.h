// Carries a save made under an older order of the levels over to the current one, by the levels'
// ids, once: stars and unlock marks stay with the level that earned them.
#pragma once

#include <cstdint>
#include <string>

#include "progress/save.h"

namespace railslide {

class LevelsDatabase;

// Preference store, integer: the order of the levels the save file's indices follow. Absent in
// installs from before the order changed, which followed order 1.
inline constexpr const char* kLevelOrderKey = "levelOrder";

// Under order 1 a level's index was its id - 1; the database gives each level's id now. Stars and
// unlock marks move to the level's new index, and so do the save's level index and the
// CurrentLevel setting; a level after one with stars is opened, as solving it did. Entries past
// the database's levels stay where they are. Returns how many levels changed place.
int32_t MoveToOrder(Save& save, int32_t& currentLevel, const LevelsDatabase& database);

// For the save component, with the save just read from `savePath`: when the preference names an
// older order than the database's, keeps the file as it was beside it (`savePath` + ".order" +
// the old order), moves `save` over, writes it and then the preference, and logs what moved. A
// kept copy that differs from the save file means the move was made and only the preference was
// lost: nothing moves twice. Does nothing for a database without levels.
void CarryOverLevelOrder(const std::string& savePath, Save& save, const LevelsDatabase* database);

// Levels added after the save was written have no entry in it. The first of them opens when the
// last level the save knows has stars, as solving that level would have opened the next one had
// it been there; `open` is the record's own copy of the unlock marks.
void OpenFirstAddedLevel(const IntArray& stars, IntArray& open, const LevelsDatabase* database);

// A fresh start follows the database's order from the first save on.
void NoteLevelOrder(const LevelsDatabase* database);

}  // namespace railslide
