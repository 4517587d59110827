// Fuzzes a single level object as the levels tool reads it from standard input: no input may crash
// the reader, a refusal must say why, and an accepted level must play on a board.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/level_file.h"
#include "fuzz/level_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  railslide::fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const railslide::LevelResult result = railslide::ParseLevelText(text, "<stdin>");
  if (!result.level) {
    if (result.error.empty()) std::abort();
    return 0;
  }
  railslide::fuzz::PlayOnBoard(*result.level);
  return 0;
}
