// The proof a level must pass before it ships or is shared: the loader's rules, then the solver's
// word that it can be won, through its tunnel, with three stars.
#pragma once

#include <cstdint>
#include <string>

#include "board/level.h"
#include "board/solver.h"

namespace railslide {

struct LevelProof {
  bool ok = false;
  SolveResult solved;   // set once the loader's rules pass
  std::string verdict;  // "ok", or the rule the level breaks
};

// Same checks, same words as railslide-levels validate.
LevelProof ProveLevel(const Level& level, SolveLimits limits = {});

// The smallest move limit at which the optimum still earns three stars.
int32_t ThreeStarMaxMoves(int32_t optimum);

}  // namespace railslide
