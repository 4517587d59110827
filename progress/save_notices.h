// Short notices for the player about their progress on disk, shown once by the menu or the HUD.
#pragma once

#include <optional>
#include <string>

#include "engine/i18n/translation.h"

namespace railslide {

inline constexpr const char* kSaveFailedNotice =
    engine::TrNoop("Saving failed. Trying again at the next save.");
inline constexpr const char* kSecondCopyNotice =
    engine::TrNoop("The game is open elsewhere: this window does not save.");
// "%s" is the file the progress now goes to.
inline constexpr const char* kRecoveredNotice =
    engine::TrNoop("Save can't be read or copied: progress now goes to %s");

// "%s" is the name the unreadable save file was kept under.
inline constexpr const char* kUnreadableSaveNotice =
    engine::TrNoop("Your progress could not be read; it was kept as %s.");
// "%s" is the file's name: some of its entries could not be read, and the file was kept aside.
inline constexpr const char* kDamagedFileNotice =
    engine::TrNoop("Part of %s could not be read; the file was kept beside it.");
// "%s" is the name of something in the data folder that is not a file.
inline constexpr const char* kNotAFileNotice =
    engine::TrNoop("%s in the data folder is not a file; nothing is kept there.");

// English until shown: the language is chosen after the first notices are posted.
struct SaveNotice {
  std::string msgid;
  std::string argument;  // put for "%s", when the text has one
};

class SaveNotices {
 public:
  // Queues the notice unless it was posted before in this run: each notice is shown once.
  static void Post(const std::string& msgid, const std::string& argument = {});
  // The oldest notice not shown yet.
  static std::optional<SaveNotice> Take();
  // Forgets every notice (tests).
  static void Reset();
};

}  // namespace railslide
