// The level editor's model: a painted solved layout, scrambled with the generator's method and
// proven before it may be kept or shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/level.h"
#include "engine/core/types.h"

namespace railslide {

inline constexpr int32_t kEditorMinSide = 3;
inline constexpr int32_t kEditorMaxSide = 7;

enum class EditorDifficulty : int32_t { Easy = 0, Medium = 1, Hard = 2 };

struct PaintedLevel {
  engine::GridPos size{5, 5};
  std::vector<std::string>
      rows;             // the solved layout, top row first, one level-file character a slot
  int32_t startX = 0;   // in the bottom row
  int32_t finishX = 0;  // in the top row
  std::string music = "level-a";

  // A fresh board: plain tiles, a straight rail up the middle, the empty slot beside it.
  static PaintedLevel Blank(engine::GridPos size);
  // Changes the size keeping what fits, and the ends on the board.
  void Resize(engine::GridPos newSize);
  char At(engine::GridPos slot) const;
  void Paint(engine::GridPos slot, char kind);
};

struct MadeResult {
  std::optional<Level> level;  // scrambled, maxMoves set, proven; items holds the painted layout
  int32_t optimum = -1;
  std::string error;  // the rule the painted level breaks
};

// Scrambles until the proven optimum lies in the difficulty's range, with the generator's move
// limit for that optimum. The same painting and seed give the same level.
MadeResult MakeLevel(const PaintedLevel& painted, EditorDifficulty difficulty, uint64_t seed);

// The painted layout as the loader reads it, unscrambled, so its rules can be checked as painted.
Level PaintedAsLevel(const PaintedLevel& painted, int32_t maxMoves);

}  // namespace railslide
