// The level proof, shared by the designers' validator and the in-game editor.
#include "board/level_proof.h"

#include "board/level_file.h"
#include "board/move_step.h"
#include "board/rating.h"
#include "board/route_search.h"

namespace railslide {

namespace {

// Replays the solver's moves on a copy of the board with the allowance held open, then reads what
// the last completion test left in the state. With no moves, the test run by the BoardState
// constructor is the one read.
bool TunnelTaken(BoardModel board, const std::vector<engine::GridPos>& moves) {
  BoardState state(std::move(board));
  for (const engine::GridPos d : moves) PlayMove(state, d, true);
  return state.solved && state.search.minesPassed;
}

// Another optimal play may go around the tunnel even when the one found does not; none may.
std::string AroundTunnel(const BoardModel& board, int32_t optimum, SolveLimits limits) {
  if (!board.HasMines()) return "";
  // Capping the search at the optimum keeps longer wins around the tunnel out of it, since those
  // are allowed. Unsolvable is therefore the good answer here: no play of that length wins outside
  // the tunnel.
  limits.maxMoves = optimum;
  limits.aroundTunnel = true;
  const SolveResult around = Solve(board, limits);
  if (around.status == SolveStatus::Unsolvable) return "";
  if (around.status == SolveStatus::Solved) {
    return "the optimal route does not run through the tunnel: " + std::to_string(around.optimum) +
           " moves win around it";
  }
  // An undecided search also returns text, so the level fails the proof instead of passing on a
  // guess.
  return "whether the tunnel can be bypassed is " + around.message;
}

}  // namespace

// Turns round the three-star test in StarsForMoves, 5 * moves <= allowance. An optimum of 4 gives
// 20; under a limit of 19 the same play would drop to two stars.
int32_t ThreeStarMaxMoves(int32_t optimum) {
  return 5 * optimum;
}

LevelProof ProveLevel(const Level& level, SolveLimits limits) {
  LevelProof proof;
  if (auto rule = CheckContentRules(level)) {
    proof.verdict = *rule;
    return proof;
  }
  // The board is dereferenced without a check, so this line must stay behind the content rules
  // above.
  const BoardModel board = *BoardModel::FromLevel(level).board;
  const SolveResult solved = Solve(board, limits);
  proof.solved = solved;
  std::string verdict = "ok";
  if (solved.status != SolveStatus::Solved) {
    verdict = solved.status == SolveStatus::Unsolvable ? "unsolvable: " + solved.message
              : solved.status == SolveStatus::Unknown  ? "optimum " + solved.message
                                                       : "not checked: " + solved.message;
  } else if (solved.optimum > level.maxMoves) {
    verdict = "the optimum " + std::to_string(solved.optimum) + " is above maxMoves " +
              std::to_string(level.maxMoves);
  } else if (StarsForMoves(solved.optimum, level.maxMoves) < 3) {
    verdict = "the optimum " + std::to_string(solved.optimum) + " earns only " +
              std::to_string(StarsForMoves(solved.optimum, level.maxMoves)) +
              " stars under maxMoves " + std::to_string(level.maxMoves) + "; raise it to " +
              std::to_string(ThreeStarMaxMoves(solved.optimum));
  } else if (board.HasMines() && !TunnelTaken(board, solved.moves)) {
    // The rider's drive splits the route at the tunnel; a route around it has no split.
    verdict = "the optimal route does not run through the tunnel";
  } else if (const std::string around = AroundTunnel(board, solved.optimum, limits);
             !around.empty()) {
    verdict = around;
  } else if (!level.items.empty()) {
    // Puts the solved layout in the shuffled one's place on a copy, so the completion test judges
    // the authored solution without a single move.
    Level authored = level;
    authored.itemsShuffled = level.items;
    RouteSearch search;
    if (!search.IsLevelComplete(*BoardModel::FromLevel(authored).board)) {
      verdict = "the \"solved\" layout does not complete the route";
    }
  }
  proof.verdict = verdict;
  proof.ok = verdict == "ok";
  return proof;
}

}  // namespace railslide
