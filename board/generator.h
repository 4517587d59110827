// The level generator: lays a solved route, scrambles it and keeps boards whose proven optimum
// lies in a requested range.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/level.h"
#include "board/solver.h"
#include "engine/core/random.h"
#include "engine/core/types.h"

namespace railslide {

struct GenerateRequest {
  engine::GridPos size{5, 5};
  int32_t gold = 0;
  bool tunnel = false;
  int32_t minOptimum = 1;
  int32_t maxOptimum = 10;
  int32_t ground = 0;  // fixed # slots besides those the route needs
  int32_t count = 1;
  uint64_t seed = 1;
  std::vector<std::string> tracks;  // music, handed out in turn from trackOffset
  int32_t trackOffset = 0;
  // Boards scrambled and solved before giving up; 0 takes 100 per level asked for (400 past 64
  // slots, from 8 x 8).
  int64_t maxAttempts = 0;
  SolveLimits limits{1'000'000};  // per board; a board past it is dropped, never guessed at
  // Boards whose optimal line slides fewer rail tiles than this are dropped: walks of the empty
  // slot are not decisions.
  int32_t minRailSlides = 0;
  // Drop boards that the greedy player (board/curve) solves within the optimum.
  bool skipGreedy = false;
  // From 8 x 8 a board is searched for a line within the range only, dropping the states another
  // covers: far fewer states, but other lines and counts than the search that keeps every state,
  // which the 8 x 8 chapter was made with. Set, that search again.
  bool keepEveryState = false;
  // Set from another thread to stop between boards: the result is then an error, never a level.
  const std::atomic<bool>* cancel = nullptr;
};

struct GeneratedLevel {
  Level level;  // items holds the solved layout
  int32_t optimum = 0;
  int32_t score = 0;  // DifficultyScore
  int32_t batchOrder = 0;
  int64_t states = 0;  // arrangements the solver stored
};

struct GenerateResult {
  // All of count, in the order of the score the generator has always sorted by (an optimum plus
  // rail slides count), so a request keeps giving its levels in the same order; empty on failure.
  std::vector<GeneratedLevel> levels;
  std::string error;  // why the request could not be met
  int64_t attempts = 0;
  int64_t unknown = 0;  // boards dropped because the solver's budget ran out
};

// The move limit a level with this proven optimum gets: room to wander, still worth three stars
// when solved in the optimum. The shipped levels and the editor's share it.
int32_t GeneratedMaxMoves(int32_t optimum);

// What is wrong with a request, before any work is done.
std::optional<std::string> CheckRequest(const GenerateRequest& request);

// A random walk of the empty slot that never steps straight back, played through the move rule;
// it goes on past `steps` until rail tiles stand on the start and the finish again. None when the
// walk is stuck or ends where it began. The editor scrambles a painted level with it too.
std::optional<BoardModel> Scramble(const BoardModel& solved, int32_t steps, engine::Pcg32& random);

// A careless player's play from a board: up to `moves` random slides that step straight back
// only when nothing else slides, ending early on a solved board, as the game stops taking swipes
// there. Returns the moves made, and appends them to `line` when given. Hints must answer every
// board this reaches.
int32_t PlayerWalk(BoardModel& board, int32_t moves, engine::Pcg32& random,
                   std::vector<engine::GridPos>* line = nullptr);

// The same request gives the same levels on every machine and build: our own random stream,
// integers only, one thread.
GenerateResult Generate(const GenerateRequest& request);

// Generate in steps, for a frame loop with no thread to run it on: each Step lays and scrambles
// one board or solves up to `budget` arrangements of one, and the levels match Generate's
// whatever the steps.
class GenerateSearch {
 public:
  explicit GenerateSearch(const GenerateRequest& request);
  ~GenerateSearch();
  GenerateSearch(GenerateSearch&&) noexcept;
  GenerateSearch& operator=(GenerateSearch&&) noexcept;

  // True once the work has ended; Take() then gives the result, once.
  bool Step(int64_t budget);
  bool Done() const;
  GenerateResult Take();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace railslide
