// Breadth-first solver over tile arrangements, using the game's own move rule and completion test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "engine/core/types.h"

namespace railslide {

enum class SolveStatus {
  Solved,       // optimum and moves are set
  Unsolvable,   // every reachable arrangement was tried
  Unsupported,  // no empty tile to slide into, or more sliding slots than a state holds
  GaveUp,       // the state limit was reached first
};

struct SolveResult {
  SolveStatus status = SolveStatus::Unsolvable;
  int32_t optimum = -1;                   // fewest moves, 0 when solved as loaded
  std::vector<engine::GridPos> moves;     // one optimal sequence, as directions the tile travels
  int64_t statesExplored = 0;             // distinct arrangements put to the completion test
  std::string message;                    // why, when not solved
};

struct SolveLimits {
  int64_t maxStates = 4'000'000;
};

// Tiles of one kind are interchangeable, so a state is which sliding slots hold rails and where
// the empty slot is. The board must have an empty tile with no extra property.
SolveResult Solve(const BoardModel& board, SolveLimits limits = {});

// R L U D for right, left, up, down.
char MoveLetter(engine::GridPos direction);
std::optional<engine::GridPos> DirectionFromLetter(char letter);

}  // namespace railslide
