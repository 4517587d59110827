// Level music against the music library.
#include "audio/music_check.h"

#include "audio/music_library.h"

namespace railslide {

// Looks up each level's track in the music library and stops at the first one missing. Tracks that
// are only declared count as known, so the names must be declared or added before this runs, but
// no clip need be ready.
std::optional<std::string> CheckLevelMusic(const LevelsDatabase& levels, std::string_view source) {
  for (size_t i = 0; i < levels.levels.size(); ++i) {
    const std::string& music = levels.levels[i].levelMusic;
    if (MusicLibrary::Has(music)) continue;
    std::string known;
    for (const std::string& name : MusicLibrary::Names())
      known += (known.empty() ? "" : ", ") + name;
    return std::string(source) + ": level " + std::to_string(i + 1) + ": music '" + music +
           "' is not a known track (known: " + (known.empty() ? "none" : known) + ")";
  }
  return std::nullopt;
}

}  // namespace railslide
