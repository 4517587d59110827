// The solver as it was before the hint's stronger bound and the wider states: the reference the
// check tool holds the shipped solver's optima to.
#pragma once

#include "board/board_model.h"
#include "board/solver.h"

namespace railslide::previous {

// Reads only maxStates, maxMoves, aroundTunnel and nearestFirst of the limits.
SolveResult Solve(const BoardModel& board, SolveLimits limits = {});

}  // namespace railslide::previous
