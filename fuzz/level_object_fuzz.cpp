// Fuzzes a single level object as the levels tool reads it from standard input: no input may crash
// the reader, a refusal says why, and an accepted level must go on a board.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/board_model.h"
#include "board/level_file.h"
#include "board/route_search.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const railslide::LevelResult result = railslide::ParseLevelText(text, "<stdin>");
  if (!result.level) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  railslide::BoardFromLevel built = railslide::BoardModel::FromLevel(*result.level);
  if (!built.board) std::abort();  // the reader let through a level the board cannot hold
  railslide::RouteSearch search;
  search.IsLevelComplete(*built.board);
  return 0;
}
