// Short notices for the player about their progress on disk, shown once by the menu or the HUD.
#pragma once

#include <optional>
#include <string>

namespace railslide {

inline constexpr const char* kSaveFailedNotice = "Progress could not be saved. Trying again at the next save.";
inline constexpr const char* kSecondCopyNotice = "The game is already open elsewhere. Progress here is not saved.";
// Followed by the file the progress now goes to.
inline constexpr const char* kRecoveredNoticeStart = "Your save could not be read or copied. Progress now goes to ";

class SaveNotices {
 public:
  // Queues `text` unless it was posted before in this run: each notice is shown once.
  static void Post(const std::string& text);
  // The oldest notice not shown yet.
  static std::optional<std::string> Take();
  // Forgets every notice (tests).
  static void Reset();
};

}  // namespace railslide
