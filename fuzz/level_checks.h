// What the level fuzz targets ask of every level the reader accepts: it goes on a board on which
// the move rule, the route search and the rail shapes run.
#pragma once

#include <cstdlib>

#include "board/board_model.h"
#include "board/level.h"
#include "board/rail_shapes.h"
#include "board/route_search.h"
#include "engine/core/log.h"

namespace railslide::fuzz {

// Refusals are logged as errors only; quieter lines would drown the fuzzer's own output.
inline void QuietLog() {
  static const bool quiet = [] {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    return true;
  }();
  (void)quiet;
}

inline void PlayOnBoard(const Level& level) {
  BoardFromLevel built = BoardModel::FromLevel(level);
  if (!built.board) std::abort();  // the reader let through a level the board cannot hold
  BoardModel& board = *built.board;
  RouteSearch search;
  search.IsLevelComplete(board);
  UpdatePathCellsGraphics(board);
  for (engine::GridPos d :
       {engine::GridPos::Right(), engine::GridPos::Up(), engine::GridPos::Left(),
        engine::GridPos::Down(), engine::GridPos::Right()}) {
    if (Move(board, d)) search.IsLevelComplete(board);
  }
  UpdateMinesRotation(board, true, search.playerMovePath);
}

}  // namespace railslide::fuzz
