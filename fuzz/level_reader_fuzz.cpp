// Fuzzes the level file reader: no input may crash it, a refusal must say why, and every level it
// accepts must go on a board on which the move rule, the route search and the rail shapes run.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/level_file.h"
#include "fuzz/level_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  railslide::fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const railslide::LevelsFileResult result = railslide::ParseLevelsText(text, "fuzz.json");
  if (!result.database) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  for (const railslide::Level& level : result.database->levels) railslide::fuzz::PlayOnBoard(level);
  return 0;
}
