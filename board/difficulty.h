// A difficulty score beside the optimum, so a set of levels can be ordered into a rising curve.
#pragma once

#include <cstdint>

#include "board/board_model.h"
#include "board/solver.h"

namespace railslide {

// For a solved board: the optimum, plus the rail slides an optimal play needs (each is a decision,
// the walks between them are not), plus 3 per gold bar and 4 for a tunnel (each adds a condition
// the route must meet), plus the bit length of the arrangements the solver had to expand before
// it was sure (how far the obvious moves mislead). Integers only, so it is the same everywhere.
// -1 for a board that was not solved.
int32_t DifficultyScore(const BoardModel& board, const SolveResult& solved);

}  // namespace railslide
