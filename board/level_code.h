// Level codes: one level as a short, checksummed, URL-safe text that players pass around.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/level.h"

namespace railslide {

// The version this build writes; a code names its version in its first character.
constexpr int kLevelCodeVersion = 1;

struct LevelCodeResult {
  std::optional<std::string> code;
  std::string error;
};

// What kind of fault a refused code has, for a short translated message to the player.
enum class LevelCodeFault { None, Empty, Character, NewerVersion, CutShort, Damaged, LevelRule };

struct LevelDecodeResult {
  std::optional<Level> level;
  std::string error;  // one line naming the fault, for the tools and the log
  LevelCodeFault fault = LevelCodeFault::None;
};

// Grid, start, finish, maxMoves and music. A level the loader would refuse gets no code.
// A 7 x 7 board whose track name has at most 16 bytes takes at most 64 characters.
LevelCodeResult EncodeLevel(const Level& level);

// Refuses a code that is damaged, cut short, from a newer version, or whose level the loader
// refuses. A code it accepts is the one EncodeLevel gives for the level it returns.
LevelDecodeResult DecodeLevel(std::string_view code);

}  // namespace railslide
