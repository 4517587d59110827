// A level opened from a code: played and rated as any other, its stars kept apart from the
// campaign's in a small file of their own beside the save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/level.h"

namespace railslide {

class CodePlay {
 public:
  // The next game scene plays this code's level. Empty on success, else the fault, and nothing
  // changes.
  static std::string Open(std::string_view code);
  // Back to the campaign.
  static void Close();
  static bool Active();
  static Level* CurrentLevel();
  static const std::string& Code();

  // Best stars earned on a code, 0 when never won.
  static int32_t BestStars(const std::string& code);
  // Keeps the better of the stored and the new rating. Empty on success, else why not written.
  static std::string RecordStars(const std::string& code, int32_t stars);
  static std::string StarsPath();
};

}  // namespace railslide
