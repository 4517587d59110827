// Level music must name a track the game has; the error says which level, which name, and what
// exists.
#include "audio/music_check.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/music_library.h"
#include "audio/music_synth.h"
#include "board/level_file.h"

namespace railslide {
namespace {

// The music name is pasted into the JSON unescaped, so it must not hold a quote or a backslash.
// The small board is the same each time; only the track differs between levels.
std::string LevelJson(const std::string& music) {
  return R"({"maxMoves": 20, "music": ")" + music + R"(", "start": [1, 0], "finish": [1, 2],
      "grid": ["#=#", "oo_", "==#"], "solved": ["#=#", "o=o", "_=#"]})";
}

// The comma goes before each entry but the first, so one name or none still gives valid JSON. If
// parsing fails, the test is marked failed and an empty database comes back, which lets the caller
// carry on without dereferencing nothing.
LevelsDatabase Levels(const std::vector<std::string>& music) {
  std::string text = R"({"levels": [)";
  for (size_t i = 0; i < music.size(); ++i) text += (i ? "," : "") + LevelJson(music[i]);
  const LevelsFileResult result = ParseLevelsText(text + "]}", "test");
  EXPECT_TRUE(result.database) << result.error;
  return result.database ? *result.database : LevelsDatabase{};
}

// Stand-in clips: the check looks at names only, so the tests need not synthesise anything.
void RegisterNames(const std::vector<std::string>& names) {
  // The library is shared static state, so without this the names of the previous case would still
  // count as known.
  MusicLibrary::Clear();
  for (const std::string& name : names) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    MusicLibrary::Add(name, clip);
  }
}

class MusicCheck : public ::testing::Test {
 protected:
  void TearDown() override { MusicLibrary::Clear(); }
};

TEST_F(MusicCheck, NamesTheFirstLevelWithAnUnknownTrack) {
  struct Case {
    std::vector<std::string> library;
    std::vector<std::string> levels;
    std::optional<std::string> error;
  };
  // Levels are counted from 1 and the check stops at the first bad one: in the second case index 1
  // is reported as level 2, and "lost" at index 2 is not mentioned. The known names come out
  // sorted, "level-a, menu", although "menu" was registered first.
  const Case cases[] = {
      {{"menu", "level-a"}, {"level-a", "menu", "level-a"}, std::nullopt},
      {{"menu", "level-a"},
       {"level-a", "level-z", "lost"},
       "levels/levels.json: level 2: music 'level-z' is not a known track (known: level-a, menu)"},
      // Names are matched exactly: no case folding, no trimming.
      {{"level-a"},
       {"Level-A"},
       "levels/levels.json: level 1: music 'Level-A' is not a known track (known: level-a)"},
      {{},
       {"level-a"},
       "levels/levels.json: level 1: music 'level-a' is not a known track (known: none)"},
  };
  for (const Case& c : cases) {
    RegisterNames(c.library);
    EXPECT_EQ(CheckLevelMusic(Levels(c.levels), "levels/levels.json"), c.error);
  }
}

TEST_F(MusicCheck, ShippedLevelsNameOnlyOurTracks) {
  RegisterNames(MusicTrackNames());
  const LevelsFileResult shipped = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  ASSERT_TRUE(shipped.database) << shipped.error;
  EXPECT_EQ(CheckLevelMusic(*shipped.database, RAILSLIDE_LEVELS_FILE), std::nullopt);
}

}  // namespace
}  // namespace railslide
