// The exact level solver: fewest moves to a layout the game's completion test accepts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "engine/core/types.h"

namespace railslide {

enum class SolveStatus {
  Solved,       // optimum and moves are set, and the optimum is proven
  Unsolvable,   // every reachable arrangement was tried
  Unsupported,  // no empty tile to slide into, or a board too big for a state
  Unknown,      // the state budget ran out first: nothing is claimed about the optimum
};

struct SolveResult {
  SolveStatus status = SolveStatus::Unsolvable;
  int32_t optimum = -1;                // fewest moves, 0 when solved as loaded
  std::vector<engine::GridPos> moves;  // one optimal sequence, as directions the tile travels
  int64_t statesExplored = 0;          // distinct arrangements stored; the budget counts these
  int64_t statesExpanded = 0;          // arrangements whose successors were generated
  int32_t railSlides = 0;              // moves of the sequence that slide a rail tile
  int64_t bytes = 0;                   // memory the search held at its end
  int32_t startBound = -1;             // the search's bound on the optimum from the board itself
  std::string message;                 // why, when not solved
};

struct SolveLimits {
  // Each state costs about 32 bytes at most, so the default stays under 1 GB of memory, and the
  // search reaches it in under 10 s on the machine the benchmark measures.
  int64_t maxStates = 6'000'000;
  // When set, the search ends as Unsolvable once every sequence of up to this many moves is ruled
  // out: "no solution within maxMoves".
  int32_t maxMoves = -1;
  // Only layouts whose route does not take the tunnel count as solved: whether a level can be
  // won around its tunnel.
  bool aroundTunnel = false;

  // Within the cost being searched, take the states nearest a solution first. It finds the
  // optimum with fewer states, but another optimal line and another count of states than
  // without it, and the generator's choices and the levels' difficulty scores hang on those.
  bool nearestFirst = false;

  // The bound also counts a move for every plain tile standing where the route must run: the
  // tile has to leave, and moving it moves no rail tile. The bound is higher and still never
  // above the optimum, so far fewer states are needed, but the states and the line found differ
  // from the plain bound's, which the shipped levels' scores and the daily puzzles were made on.
  // Boards past 64 slots (8 x 8 and up) always take it, and the nearest states first.
  bool countPlainMoves = false;

  // A state is dropped when another with the same rail tiles was reached for no more than its
  // cost less the empty slot's walk between the two: walking over plain tiles changes nothing
  // else, so the cheaper one reaches all the other does. The optimum stays exact with far fewer
  // states, but the line found and the count of states differ, as with nearestFirst. With it, no
  // state past maxMoves is stored either.
  bool dropCovered = false;

  // When above 0, the budget also stops short of this much memory: the search counts what it
  // holds before each state it stores.
  int64_t maxBytes = 0;

  // For hints from a board a player has reached: the memory is the budget, 60 MB, under the
  // 64 MB a hint may hold; that is about 1.8 million states on 7 x 7 and 1.6 to 1.9 million on
  // 8 x 8.
  static SolveLimits Hint() {
    SolveLimits limits{8'000'000};
    limits.maxBytes = 60ll << 20;
    limits.nearestFirst = true;
    limits.countPlainMoves = true;
    limits.dropCovered = true;
    return limits;
  }
};

// Identical tiles are merged: a state is which sliding slots hold rails and where the empty slot
// is. The search slides one rail tile per step, the empty slot first walking to it over plain
// tiles by a shortest way, ordered by moves made plus a bound on the moves still needed: every
// rail slot of the final route must be filled by a distinct rail tile, which travels at least
// its distance. Moves are the board model's, the end test is the route search's; the sequence
// found is replayed through both before it is reported.
SolveResult Solve(const BoardModel& board, SolveLimits limits = {});

// The same search in slices, for a frame loop with no thread to run it on: each Step takes up
// to `budget` arrangements off the open list and returns, keeping its open list and visited
// table, and the result matches Solve's whatever the slices.
class SolveSearch {
 public:
  SolveSearch(const BoardModel& board, SolveLimits limits = {});
  ~SolveSearch();
  SolveSearch(SolveSearch&&) noexcept;
  SolveSearch& operator=(SolveSearch&&) noexcept;

  // True once the search has ended; Result() is final from then on.
  bool Step(int64_t budget);
  bool Done() const;
  const SolveResult& Result() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// R L U D for right, left, up, down.
char MoveLetter(engine::GridPos direction);
std::optional<engine::GridPos> DirectionFromLetter(char letter);

}  // namespace railslide
