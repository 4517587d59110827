// What gives a level its place in the journey: whether a player who always takes the move that
// looks best solves it anyway, which solved route it has, and how well a row of optima climbs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "engine/core/types.h"

namespace railslide {

// Levels per chapter of the campaign; the selector and the curve checks count in these.
inline constexpr int32_t kLevelsPerChapter = 20;

struct GreedyPlay {
  bool solved = false;
  int32_t moves = 0;  // moves played, up to the limit it was given
};

// Plays the move after which the most rail tiles are linked to the start and the finish (a
// solving move first, gold on the linked rails counting double, the gap between the two linked
// groups counting against), never back to a board it has seen, ties in R L U D order. A level it
// solves within the optimum teaches nothing the first look did not.
GreedyPlay PlayGreedy(const BoardModel& board, int32_t maxMoves);

// The slots of the route the moves end on, with the board size, start and finish: two levels
// with the same key are one puzzle, however differently scrambled. Empty when the moves do not
// solve the board.
std::string SolvedRouteKey(const BoardModel& board, const std::vector<engine::GridPos>& moves);

// Spearman's rank correlation of the values with their order: 1 for a row that only climbs.
// Ties share their mean rank; fewer than two values, or all equal, give 0.
double RankCorrelation(const std::vector<int32_t>& values);

// The fewest rail slides each chapter's optimal lines must have, from chapter 1: the first
// teaches and has none; from the second on at least 4, one more per chapter.
int32_t MinRailSlides(int32_t chapter);

}  // namespace railslide
