// Painting, scrambling and proving an editor level.
#include "board/level_editor.h"

#include <algorithm>

#include "board/generator.h"
#include "board/level_file.h"
#include "board/level_proof.h"
#include "board/route_search.h"

namespace railslide {

using engine::GridPos;

namespace {

// Holds a board as rows of letters, top row first, while At and Paint take slots counted from the
// bottom left, and turns it into a level to play. PaintedAsLevel copies the letters into column
// tables, and MakeLevel checks that layout against the content rules and for a complete route
// before any scrambling. It then scrambles, measures the shortest solution and keeps the first
// board whose optimum fits the difficulty. A failure comes back as text in the result, with no
// level set.
struct Range {
  int32_t low, high;
};

Range OptimumRange(EditorDifficulty difficulty) {
  switch (difficulty) {
    case EditorDifficulty::Easy:
      return {1, 6};
    case EditorDifficulty::Medium:
      return {7, 14};
    case EditorDifficulty::Hard:
      return {15, 30};
  }
  // Reached only by a value outside the enum, such as one cast from a number; it is treated as
  // Easy.
  return {1, 6};
}

// A player waits for this; the editor's searches stay far below the designers' budget.
constexpr int64_t kEditorStates = 400'000;
constexpr int32_t kAttempts = 60;

}  // namespace

PaintedLevel PaintedLevel::Blank(GridPos size) {
  PaintedLevel p;
  p.size = size;
  p.rows.assign(static_cast<size_t>(size.y), std::string(static_cast<size_t>(size.x), 'o'));
  const int32_t mid = size.x / 2;
  for (auto& row : p.rows) row[static_cast<size_t>(mid)] = '=';
  // At 5 x 5 mid is 2, so the rail fills column 2 and the empty slot goes to row 2, column 1.
  p.rows[static_cast<size_t>(size.y / 2)][static_cast<size_t>(mid == 0 ? 1 : mid - 1)] = '_';
  p.startX = p.finishX = mid;
  return p;
}

// Slots keep their coordinates from the bottom left, so growth adds rows on top and columns on the
// right, filled from the blank board. When both sides shrink and the only empty slot is cut off,
// MakeLevel refuses the board until one is painted.
void PaintedLevel::Resize(GridPos newSize) {
  PaintedLevel fresh = Blank(newSize);
  for (int32_t y = 0; y < std::min(size.y, newSize.y); ++y) {
    for (int32_t x = 0; x < std::min(size.x, newSize.x); ++x) fresh.Paint({x, y}, At({x, y}));
  }
  fresh.startX = std::min(startX, newSize.x - 1);
  fresh.finishX = std::min(finishX, newSize.x - 1);
  fresh.music = music;
  *this = fresh;
}

char PaintedLevel::At(GridPos slot) const {
  if (slot.x < 0 || slot.y < 0 || slot.x >= size.x || slot.y >= size.y) return '?';
  return rows[static_cast<size_t>(size.y - 1 - slot.y)][static_cast<size_t>(slot.x)];
}

void PaintedLevel::Paint(GridPos slot, char kind) {
  if (slot.x < 0 || slot.y < 0 || slot.x >= size.x || slot.y >= size.y || !CellFromChar(kind))
    return;
  rows[static_cast<size_t>(size.y - 1 - slot.y)][static_cast<size_t>(slot.x)] = kind;
}

Level PaintedAsLevel(const PaintedLevel& painted, int32_t maxMoves) {
  Level level;
  level.size = painted.size;
  level.start = {painted.startX, 0};
  level.finish = {painted.finishX, painted.size.y - 1};
  level.maxMoves = maxMoves;
  level.levelMusic = painted.music;
  level.itemsShuffled.assign(
      static_cast<size_t>(painted.size.x),
      Level::IntArray(std::vector<int32_t>(static_cast<size_t>(painted.size.y), 0)));
  level.extraProps = level.itemsShuffled;
  for (int32_t x = 0; x < painted.size.x; ++x) {
    for (int32_t y = 0; y < painted.size.y; ++y) {
      const auto cell = CellFromChar(painted.At({x, y}));
      if (!cell) continue;
      level.itemsShuffled[static_cast<size_t>(x)].ints[static_cast<size_t>(y)] =
          static_cast<int32_t>(cell->type);
      level.extraProps[static_cast<size_t>(x)].ints[static_cast<size_t>(y)] =
          static_cast<int32_t>(cell->extraProperty);
    }
  }
  return level;
}

MadeResult MakeLevel(const PaintedLevel& painted, EditorDifficulty difficulty, uint64_t seed) {
  MadeResult result;
  // The limit of 1 is only there to pass the content rules, which refuse anything lower; the real
  // limit is set after the search.
  const Level solvedLevel = PaintedAsLevel(painted, 1);
  if (auto rule = CheckContentRules(solvedLevel)) {
    result.error = *rule;
    return result;
  }
  // Taking the board without a test relies on CheckContentRules above, which fails whenever
  // FromLevel gives no board.
  const BoardModel solved = *BoardModel::FromLevel(solvedLevel).board;
  RouteSearch search;
  if (!search.IsLevelComplete(solved)) {
    result.error = "no route: the painted rails do not link the start to the finish";
    return result;
  }
  if (solved.HasMines() && !search.minesPassed) {
    result.error = "the painted route does not run through the tunnel";
    return result;
  }
  const Range range = OptimumRange(difficulty);
  // One generator serves every attempt; seeding it inside the loop would repeat the same scramble.
  engine::Pcg32 random(seed);
  std::string last = "no scramble of this board reached the difficulty; paint more room to slide";
  for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
    // Easy starts at 3 steps and Hard at 45, before the random part.
    const int32_t steps = range.low * 3 + random.Range(0, range.high * 2);
    const auto board = Scramble(solved, steps, random);
    if (!board) continue;
    Level level = solvedLevel;
    for (int32_t x = 0; x < level.size.x; ++x) {
      for (int32_t y = 0; y < level.size.y; ++y) {
        // Only tile types are taken from the scramble; gold and mines stay in extraProps at their
        // painted slots.
        level.itemsShuffled[static_cast<size_t>(x)].ints[static_cast<size_t>(y)] =
            static_cast<int32_t>(board->At({x, y}).type);
      }
    }
    level.items = solvedLevel.itemsShuffled;
    // A generous limit for the search, then the tight one the proof checks.
    level.maxMoves = GeneratedMaxMoves(range.high);
    LevelProof proof = ProveLevel(level, SolveLimits{kEditorStates});
    if (proof.solved.status != SolveStatus::Solved) {
      last = proof.verdict;
      continue;
    }
    const int32_t optimum = proof.solved.optimum;
    // A miss here leaves last alone, so the final error may come from an earlier attempt's proof.
    if (optimum < range.low || optimum > range.high) continue;
    level.maxMoves = GeneratedMaxMoves(optimum);
    proof = ProveLevel(level, SolveLimits{kEditorStates});
    if (!proof.ok) {
      last = proof.verdict;
      continue;
    }
    result.level = std::move(level);
    result.optimum = optimum;
    return result;
  }
  result.error = last;
  return result;
}

}  // namespace railslide
