// Level records and the ordered level database the game plays through.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/types.h"

namespace railslide {

// Stored as 32-bit integers in the level tables; the values are part of the level format.
enum class CellType : int32_t { Empty = 0, Movable = 1, Rails = 2, Static = 3 };

// The rail piece a rail tile shows; chosen from the neighbours, never stored in a level.
enum class Rails : int32_t { None = 0, Cross3 = 1, Cross4 = 2, Straight = 3, Turn = 4 };

// What a slot carries besides its type. The cell tile refers to it as CellBehaviour::ExtraProperty.
enum class ExtraProperty : int32_t { Normal = 0, Gold = 1, Mine = 2 };

struct Level {
  // One column of a level table: ints[y] for a fixed x.
  struct IntArray {
    std::vector<int32_t> ints;

    IntArray() = default;
    explicit IntArray(std::vector<int32_t> list) : ints(std::move(list)) {}
  };

  bool isLevelCorrect = false;     // authoring flag, never read by the game
  bool needUpdateShuffle = false;  // authoring flag, never read by the game
  engine::GridPos size;            // columns in x, rows in y
  int32_t levelOpen = 0;           // scratch mirror of the progress record
  std::vector<IntArray> items;     // authored solved layout, same shape as itemsShuffled; unread
  std::vector<IntArray> itemsShuffled;  // itemsShuffled[x].ints[y]: CellType at the start of play
  std::vector<IntArray> extraProps;     // extraProps[x].ints[y]: ExtraProperty of slot (x, y)
  int32_t totalStars = 0;               // scratch mirror of the progress record
  int32_t maxMoves = 0;
  engine::GridPos start;   // the route ends here; bottom row
  engine::GridPos finish;  // the route search starts here; top row
  std::string levelMusic;  // track name, resolved by the music manager
  // The level's name in players' saves, which stays when the order changes; 0 in a file that
  // gives none, where the place in the file is the name.
  int32_t id = 0;
};

class LevelsDatabase {
 public:
  std::vector<Level> levels;
  // Which arrangement of the levels this is; a save made under an older one is carried over
  // by the levels' ids (progress/level_order).
  int32_t order = 1;

  // Inline: the save loader (progress/) holds a stored index against it without linking the board.
  int32_t LevelsCount() const { return static_cast<int32_t>(levels.size()); }
  // Out-of-range indices clamp to the first or last level. An empty database has no level to
  // clamp to, so it hands out a blank one (size 0 x 0) rather than reading past the end.
  Level& GetLevel(int32_t index);
  const Level& GetLevel(int32_t index) const;
  void Init();

 private:
  Level blank_;
};

}  // namespace railslide
