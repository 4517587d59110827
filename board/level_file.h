// The level file: JSON in, checked Level records out, with one-line errors for level designers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/board_model.h"
#include "board/level.h"

namespace railslide {

// One character per slot: _ Empty, o Movable, = Rails, # Static, G Rails with a gold bar,
// M Rails with a mine.
std::optional<Cell> CellFromChar(char c);
// '?' for a tile the file cannot spell (gold or a mine off a rail tile).
char CharFromCell(Cell cell);
// The board as the file writes it: rows from the top of the screen (y = height - 1) down to y = 0.
std::vector<std::string> GridRows(const BoardModel& board);

// The content rules the board relies on (shapes, one empty slot, start and finish, gold and mines
// on rails, mines in pairs, a move limit). Returns what is wrong, or none.
std::optional<std::string> CheckContentRules(const Level& level);

struct LevelsFileResult {
  std::optional<LevelsDatabase> database;
  std::string error;  // one line naming the source, the level (from 1) and the rule
};

struct LevelResult {
  std::optional<Level> level;
  std::string error;
};

// {"levels": [level, ...]}; at least one level.
LevelsFileResult ParseLevelsJson(const nlohmann::json& document, std::string_view source);
LevelsFileResult ParseLevelsText(std::string_view text, std::string_view source);
// Far past any real level file (the shipped one is some tens of KiB); a larger one is refused
// before it is read.
inline constexpr uint64_t kMaxLevelsFileBytes = 16u << 20;
LevelsFileResult LoadLevelsFile(const std::string& path);

// A single level object, as the tools read from standard input. Errors name the source only.
LevelResult ParseLevelJson(const nlohmann::json& object, std::string_view source);
LevelResult ParseLevelText(std::string_view text, std::string_view source);

// Text to JSON without exceptions: none and a one-line message on a syntax error.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string_view source,
                                            std::string* error);

}  // namespace railslide
