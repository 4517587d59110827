// Fuzzes the level file reader: no input may crash it, a refusal must say why, and every level it
// accepts must go on a board on which the move rule, the route search and the rail shapes run.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/board_model.h"
#include "board/level_file.h"
#include "board/rail_shapes.h"
#include "board/route_search.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const railslide::LevelsFileResult result = railslide::ParseLevelsText(text, "fuzz.json");
  if (!result.database) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  for (const railslide::Level& level : result.database->levels) {
    railslide::BoardFromLevel built = railslide::BoardModel::FromLevel(level);
    if (!built.board) std::abort();  // the loader let through a level the board cannot hold
    railslide::BoardModel& board = *built.board;
    railslide::RouteSearch search;
    search.IsLevelComplete(board);
    railslide::UpdatePathCellsGraphics(board);
    for (engine::GridPos d : {engine::GridPos::Right(), engine::GridPos::Up(), engine::GridPos::Left(),
                              engine::GridPos::Down(), engine::GridPos::Right()}) {
      if (railslide::Move(board, d)) search.IsLevelComplete(board);
    }
    railslide::UpdateMinesRotation(board, true, search.playerMovePath);
  }
  return 0;
}
