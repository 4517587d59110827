// The next optimal slide from a board as it stands, for the player's hint and the level tool.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "board/solver.h"
#include "engine/core/types.h"

namespace railslide {

enum class HintStatus {
  Move,         // move and optimum are set
  Solved,       // the board is already solved: nothing to slide
  NoSolution,   // no sequence within the moves allowed (or none at all) completes the route
  TooHard,      // the search passed its bound before it found the optimum
  Unsupported,  // a board the solver does not take
};

struct Hint {
  HintStatus status = HintStatus::Unsupported;
  std::optional<engine::GridPos> move;  // the way the tile travels
  int32_t optimum = -1;                 // fewest moves from the board; 0 when solved
  std::vector<engine::GridPos> line;    // one optimal sequence from the board
  int64_t states = 0;                   // arrangements stored over every search it ran
  std::string note;                     // why there is no move
};

// Which of several optimal moves a hint names.
enum class HintOrder {
  Fast,   // the solver's own: one search, for the player waiting on it
  Fixed,  // the first in the order R, L, U, D: the same answer whatever the search order
};

// An optimal move and the fewest moves from the board. A negative maxMoves ignores the move limit.
Hint FindHint(const BoardModel& board, int32_t maxMoves, HintOrder order = HintOrder::Fast,
              SolveLimits limits = SolveLimits::Hint());

// Runs FindHint away from the frame loop. Every call happens on the frame loop.
class HintSearch {
 public:
  virtual ~HintSearch() = default;
  // Starts a search over a copy of the board. A search still running is dropped.
  virtual void Begin(const BoardModel& board, int32_t maxMoves) = 0;
  // Called once per frame: the answer, once, when the search of the last Begin has ended.
  virtual std::optional<Hint> Poll() = 0;
  virtual bool Busy() const = 0;
  // Drops the running search, if any, within one slice of it: its answer never comes.
  virtual void Cancel() = 0;
  // The player has asked and waits for the running search: one on the frame loop may take a
  // larger share of each frame until it answers.
  virtual void Asked() {}
  // Whether a search nobody asked for yet may run: beside the frame loop, or in slices small
  // enough for the frames to carry. A frame search that runs whole in the asking frame (tests and
  // autoplay, for the same frames every run) does not.
  virtual bool SearchesAhead() const = 0;
};

// A frame's share of the hint search where it runs on the frame loop: a 60 Hz frame keeps most
// of its 16 ms for drawing.
inline constexpr std::chrono::microseconds kHintFrameBudget{4000};
// Once the player waits on it: the board is at rest then, so a 60 Hz frame has little else to do,
// and the hardest boards answer in seconds rather than many.
inline constexpr std::chrono::microseconds kHintAskedFrameBudget{10000};
// Arrangements the frame search expands between looks at the clock. Each brings up to a hundred
// new ones on 8 x 8, so 256 ran to 14 ms natively; 64 stay near 4 ms there and under 2 ms on 7 x 7.
inline constexpr int64_t kHintSlice = 64;

// A worker thread where the platform has threads, else a search on the frame loop in slices of
// kHintFrameBudget.
std::unique_ptr<HintSearch> MakeHintSearch();
// The frame-loop search, up to `perFrame` of it each Poll. Tests and autoplay, which want the
// same frames every run, keep the default: the whole search in the frame that asks.
std::unique_ptr<HintSearch> MakeFrameHintSearch(
    std::chrono::microseconds perFrame = std::chrono::microseconds::max());
// The frame-loop search, `states` arrangements of it each Poll: a search that spans frames in the
// same frames on every run, however busy the machine. Asked, it takes as many more a frame as
// the asked budget is larger than the one ahead.
std::unique_ptr<HintSearch> MakeStateSlicedHintSearch(int64_t states);

}  // namespace railslide
