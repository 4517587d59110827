// A level opened from a code: played and rated as any other, its stars kept apart from the
// campaign's in a small file of their own beside the save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/level.h"
#include "board/level_code.h"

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

// Handing a code to another player. On the desktop the code goes to the clipboard; in the
// browser the page's own link to the level can go too, when the browser lets the page write it.
class CodeShare {
 public:
  // True where the game runs in a page, so there is a link to give.
  static bool LinksOffered();
  // Puts the code on the clipboard; returns the line to show.
  static std::string CopyCode(const std::string& code);
  // Starts putting the level's link on the browser's clipboard; returns the line to show now.
  static std::string CopyLink(const std::string& code);
  // Once the browser has answered the last CopyLink: the line to show then.
  static std::optional<std::string> LinkOutcome();
};

// The player's words for a refused code, untranslated (a notice posted before the language is
// chosen translates it when shown).
const char* CodeRefusalMsgid(LevelCodeFault fault);

// The page's address with its query and fragment replaced by ?code=CODE.
std::string CodeLink(std::string_view pageAddress, std::string_view code);
// A pasted code, or the code inside a pasted link; other text as it came.
std::string CodeInPastedText(std::string_view text);

}  // namespace railslide
