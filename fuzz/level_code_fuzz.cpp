// Fuzzes the level code decoder: no input may crash it, a refusal must say why, an accepted code
// must be the very code its level encodes to, and its level must play on a board.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/level_code.h"
#include "fuzz/level_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  railslide::fuzz::QuietLog();
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  const railslide::LevelDecodeResult decoded = railslide::DecodeLevel(code);
  if (!decoded.level) {
    if (decoded.error.empty()) std::abort();
    return 0;
  }
  const railslide::LevelCodeResult again = railslide::EncodeLevel(*decoded.level);
  if (!again.code || *again.code != code) std::abort();
  railslide::fuzz::PlayOnBoard(*decoded.level);
  return 0;
}
