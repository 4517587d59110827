// Boards for tests, drawn as the level file draws them: rows from the top, one character a slot.
#pragma once

#include <string>
#include <vector>

#include "board/board_model.h"
#include "board/level_file.h"

namespace railslide::testing {

inline BoardModel Board(const std::vector<std::string>& rows, engine::GridPos start,
                        engine::GridPos finish) {
  const auto height = static_cast<int32_t>(rows.size());
  const auto width = static_cast<int32_t>(rows.front().size());
  BoardModel board({width, height}, start, finish);
  // x-major, as the board takes its tiles, so mines fill their slots in the game's order.
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      const auto& row = rows[static_cast<size_t>(height - 1 - y)];
      board.SetCell({x, y}, *CellFromChar(row[static_cast<size_t>(x)]));
    }
  }
  return board;
}

inline std::vector<engine::GridPos> Slots(const std::vector<engine::WorldPoint>& points) {
  std::vector<engine::GridPos> slots;
  for (const auto& p : points) slots.push_back(engine::WorldToSlot(p));
  return slots;
}

}  // namespace railslide::testing
