// Short notices for the player about their progress on disk, shown once by the menu or the HUD.
#pragma once

#include <optional>
#include <string>

namespace railslide {

inline constexpr const char* kSaveFailedNotice = "Saving failed. Trying again at the next save.";
inline constexpr const char* kSecondCopyNotice =
    "The game is open elsewhere: this window does not save.";
// Followed by the file the progress now goes to.
inline constexpr const char* kRecoveredNoticeStart =
    "Save can't be read or copied: progress now goes to ";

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
