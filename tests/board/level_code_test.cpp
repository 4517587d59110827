// Level codes: every shipped level round-trips, 7 x 7 codes stay short, and bad codes are refused.
#include "board/level_code.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board/level_file.h"
#include "tools/levels/levels_tool.h"

namespace railslide {
namespace {

using ::testing::HasSubstr;

// The format written out by hand, independent of the encoder, so codes for levels the encoder
// would never write (or would write differently) can be put to the decoder.
std::string HandCode(std::vector<uint8_t> bytes, int version = 1) {
  // The version goes in front so that the checksum covers it, although it is written later as a
  // character of its own. A sum taken without it would not match the decoder's.
  bytes.insert(bytes.begin(), static_cast<uint8_t>(version));
  uint16_t crc = 0xFFFF;
  for (const uint8_t byte : bytes) {
    crc ^= static_cast<uint16_t>(byte << 8);
    // The CRC works from the top bit down: the high bit decides whether 0x1021 is mixed in after
    // the shift, and the cast back to 16 bits drops the bit shifted out.
    for (int b = 0; b < 8; ++b)
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  // The checksum goes high byte first and is appended once the sum is finished, so it does not
  // cover itself.
  bytes.push_back(static_cast<uint8_t>(crc >> 8));
  bytes.push_back(static_cast<uint8_t>(crc));
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string bits;
  // Starts at 1 because byte 0, the version, becomes the first character instead of joining the
  // bit stream: version 1 gives 'B' and version 9 gives 'J'.
  for (size_t i = 1; i < bytes.size(); ++i) {
    for (int b = 7; b >= 0; --b) bits += (bytes[i] >> b & 1) ? '1' : '0';
  }
  while (bits.size() % 6) bits += '0';
  std::string code(1, alphabet[static_cast<size_t>(version)]);
  // The zero padding above makes the length a multiple of six, so substr takes full groups. The
  // good level has 17 bytes after the version, 136 bits; two padding bits make 138, which is 23
  // characters, or 24 with the version.
  for (size_t i = 0; i < bits.size(); i += 6)
    code += alphabet[std::stoul(bits.substr(i, 6), nullptr, 2)];
  return code;
}

// A 3 x 3 board, rows from the top, three bits a slot in the order _ o = # G M.
std::vector<uint8_t> Body(const std::string& grid, std::vector<uint8_t> moves = {20},
                          const std::string& music = "level-a", uint8_t ends = 0x11) {
  // The size byte is fixed at 3 x 3, so a grid passed in must have nine slots. The low half of
  // ends is the finish column: 0x15 puts the finish at x = 5, off the board. No row is stored for
  // either end.
  std::vector<uint8_t> bytes{0x22, ends};
  bytes.insert(bytes.end(), moves.begin(), moves.end());
  // A length byte comes before the name, so an empty name can still be written, as a single 0.
  bytes.push_back(static_cast<uint8_t>(music.size()));
  bytes.insert(bytes.end(), music.begin(), music.end());
  std::string bits;
  for (const char c : grid) {
    // The six slot characters come first, so their index is their three-bit kind, from '_' as 0 to
    // 'M' as 5. A digit is found at index 6 or later and stands for its own value, which lets a
    // test write 7, a value no slot character has.
    const auto kind = std::string("_o=#GM01234567").find(c);
    const unsigned value = kind < 6 ? static_cast<unsigned>(kind) : static_cast<unsigned>(c - '0');
    for (int b = 2; b >= 0; --b) bits += (value >> b & 1) ? '1' : '0';
  }
  while (bits.size() % 8) bits += '0';
  // Nine slots take 27 bits, which five zeros pad out to four bytes.
  for (size_t i = 0; i < bits.size(); i += 8)
    bytes.push_back(static_cast<uint8_t>(std::stoul(bits.substr(i, 8), nullptr, 2)));
  return bytes;
}

constexpr const char* kGoodGrid = "#=#o_=#=#";

TEST(LevelCode, EveryShippedLevelRoundTrips) {
  const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  ASSERT_TRUE(file.database) << file.error;
  ASSERT_FALSE(file.database->levels.empty());
  for (size_t i = 0; i < file.database->levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const Level& level = file.database->levels[i];
    const LevelCodeResult code = EncodeLevel(level);
    ASSERT_TRUE(code.code) << code.error;
    if (level.size.x <= 7 && level.size.y <= 7) {
      EXPECT_LE(code.code->size(), 64u);
    }
    const LevelDecodeResult decoded = DecodeLevel(*code.code);
    ASSERT_TRUE(decoded.level) << decoded.error;
    EXPECT_EQ(decoded.level->size, level.size);
    EXPECT_EQ(decoded.level->start, level.start);
    EXPECT_EQ(decoded.level->finish, level.finish);
    EXPECT_EQ(decoded.level->maxMoves, level.maxMoves);
    EXPECT_EQ(decoded.level->levelMusic, level.levelMusic);
    // The tables are x-major, so this compares whole columns. The solved layout in items is not
    // compared, as the hand-written format has no field for it.
    for (int32_t x = 0; x < level.size.x; ++x) {
      EXPECT_EQ(decoded.level->itemsShuffled[static_cast<size_t>(x)].ints,
                level.itemsShuffled[static_cast<size_t>(x)].ints);
      EXPECT_EQ(decoded.level->extraProps[static_cast<size_t>(x)].ints,
                level.extraProps[static_cast<size_t>(x)].ints);
    }
    // Encoding the decoded level must give the same text again, so one level does not end up with
    // two codes.
    EXPECT_EQ(EncodeLevel(*decoded.level).code, code.code);
  }
}

// Worked out in the hand-written layout: size and ends take 2 bytes, the move limit 5 (31 bits in
// groups of seven), the name 1 + 16, the 49 slots 19 and the checksum 2. Those 45 bytes are 360
// bits, or 60 characters, and the version makes 61, within the limit of 64.
TEST(LevelCode, LargestSevenBySevenFitsAndMatchesTheHandWrittenFormat) {
  // The length depends only on the fields' sizes: the longest move limit, a 16-letter track.
  const Level level =
      *ParseLevelText(R"({"maxMoves": 2147483647, "music": "sixteen-letters!", "start": [1, 0],
      "finish": [1, 6], "grid": ["#=#=#=#", "=G=G=G=", "#=#=#=#", "=o=o=o=", "#=#_#=#", "=M=o=M=",
      "#=#=#=#"]})",
                      "fixture")
           .level;
  const LevelCodeResult code = EncodeLevel(level);
  ASSERT_TRUE(code.code) << code.error;
  EXPECT_LE(code.code->size(), 64u) << *code.code;

  const Level small = *ParseLevelText(R"({"maxMoves": 20, "music": "level-a", "start": [1, 0],
      "finish": [1, 2], "grid": ["#=#", "o_=", "#=#"]})",
                                      "fixture")
                           .level;
  // Agreement with HandCode pins the exact format. A round trip alone would still pass if encoder
  // and decoder changed together, while codes already shared would stop working.
  EXPECT_EQ(EncodeLevel(small).code, HandCode(Body(kGoodGrid)));
}

TEST(LevelCode, EncoderRefusesLevelsTheLoaderRefuses) {
  Level level = *ParseLevelText(R"({"maxMoves": 20, "music": "level-a", "start": [1, 0],
      "finish": [1, 2], "grid": ["#=#", "o_=", "#=#"]})",
                                "fixture")
                     .level;
  // Broken after parsing, because the loader would refuse a limit of 0 and there would be no level
  // to encode.
  level.maxMoves = 0;
  const LevelCodeResult code = EncodeLevel(level);
  EXPECT_FALSE(code.code);
  EXPECT_THAT(code.error, HasSubstr("\"maxMoves\" is 0"));
}

TEST(LevelCode, BadCodesAreRefusedNamingTheFault) {
  const std::string good = HandCode(Body(kGoodGrid));
  // The damaged copies below prove something only if the code they start from is accepted.
  ASSERT_TRUE(DecodeLevel(good).level) << DecodeLevel(good).error;
  std::string typo = good;
  // Character 20 holds the end of the grid, just before the checksum's own characters, which start
  // at 21. The choice between 'A' and 'B' makes sure the character really changes.
  typo[20] = typo[20] == 'A' ? 'B' : 'A';
  std::string swapped = good;
  std::swap(swapped[18], swapped[19]);
  // Swapping two equal characters would leave a good code, so the pair must differ.
  ASSERT_NE(swapped, good);
  std::string lastBits = good;  // the final character's spare bits, which the writer leaves clear
  // Two of the last character's six bits are spare and zero, so its alphabet value is a multiple
  // of 4. The next character code is then also the next letter or digit of the alphabet, which
  // sets the lowest spare bit.
  lastBits.back() = static_cast<char>(lastBits.back() + 1);

  // Rows that give no kind expect Damaged.
  struct Case {
    const char* name;
    std::string code;
    const char* fault;
    LevelCodeFault kind = LevelCodeFault::Damaged;
  };
  // Edited text tests the checks on characters, version, length and checksum. Rows built with
  // HandCode carry a correct checksum, so they get past it to the check on the field they break.
  // For example, {0x94, 0x00} is 20 again, spelled in two bytes where one is enough.
  const std::vector<Case> cases = {
      {"empty", "", "empty", LevelCodeFault::Empty},
      {"a character outside the alphabet", good.substr(0, 5) + "+" + good.substr(6),
       "'+' at position 6", LevelCodeFault::Character},
      {"a space", good.substr(0, 5) + " " + good.substr(6), "position 6",
       LevelCodeFault::Character},
      {"a newer version", "C" + good.substr(1), "newer version", LevelCodeFault::NewerVersion},
      {"a newer version, written properly", HandCode(Body(kGoodGrid), 9), "code version 9",
       LevelCodeFault::NewerVersion},
      {"no version", "A" + good.substr(1), "code version"},
      {"only the version", good.substr(0, 1), "cut short", LevelCodeFault::CutShort},
      {"cut in the header", good.substr(0, 4), "cut short", LevelCodeFault::CutShort},
      {"cut in the grid", good.substr(0, good.size() - 6), "cut short", LevelCodeFault::CutShort},
      {"last character missing", good.substr(0, good.size() - 1), "cut short",
       LevelCodeFault::CutShort},
      {"one character too many", good + "A", "does not end"},
      {"spare bits set", lastBits, "does not end"},
      {"one character mistyped", typo, "checksum"},
      {"two characters swapped", swapped, "checksum"},
      {"a slot of no kind", HandCode(Body("#=#o_=#=7")), "slot (2, 0) has no kind"},
      {"a padded move limit", HandCode(Body(kGoodGrid, {0x94, 0x00})), "padded"},
      {"a move limit past 32 bits", HandCode(Body(kGoodGrid, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F})),
       "out of range"},
      {"a move limit that never ends",
       HandCode(Body(kGoodGrid, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})), "does not end"},
      {"a track name with a quote", HandCode(Body(kGoodGrid, {20}, "a\"b")), "track name"},
      {"no track", HandCode(Body(kGoodGrid, {20}, "")), "\"music\" must be a track name",
       LevelCodeFault::LevelRule},
      {"two empty slots (loader rule)", HandCode(Body("#=#__=#=#")), "2 empty slots",
       LevelCodeFault::LevelRule},
      {"a finish off the board (loader rule)", HandCode(Body(kGoodGrid, {20}, "level-a", 0x15)),
       "off the 3 x 3 board", LevelCodeFault::LevelRule},
      {"a move limit of 0 (loader rule)", HandCode(Body(kGoodGrid, {0})), "\"maxMoves\" is 0",
       LevelCodeFault::LevelRule},
      {"one tunnel mouth (loader rule)", HandCode(Body("#=#o_M#=#")), "1 mine 'M'",
       LevelCodeFault::LevelRule},
  };
  // The enum is checked beside the text, so a code refused for the wrong reason fails here even if
  // its message happens to match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelDecodeResult decoded = DecodeLevel(c.code);
    EXPECT_FALSE(decoded.level);
    EXPECT_THAT(decoded.error, HasSubstr("level code refused: "));
    EXPECT_THAT(decoded.error, HasSubstr(c.fault));
    EXPECT_EQ(decoded.fault, c.kind);
  }
}

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

ToolRun Tool(std::vector<std::string> args) {
  args.insert(args.begin(), "railslide-levels");
  std::vector<const char*> argv;
  // These pointers borrow from the strings in args, so args must not change between here and the
  // call.
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int code = RunLevelsTool(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {code, out.str(), err.str()};
}

TEST(LevelCode, ToolPrintsACodeAndDecodesItBackToALevelFile) {
  const ToolRun code = Tool({"code", RAILSLIDE_LEVELS_FILE, "--level", "7"});
  ASSERT_EQ(code.code, 0) << code.err;
  // Stops here on empty output, where size() - 1 below would wrap round.
  ASSERT_FALSE(code.out.empty());
  // Drops the line end the tool prints after the code. The comparison with EncodeLevel below would
  // fail if anything else were left or lost.
  const std::string text = code.out.substr(0, code.out.size() - 1);
  const ToolRun decoded = Tool({"decode", text});
  ASSERT_EQ(decoded.code, 0) << decoded.err;
  const auto file = ParseLevelsText(decoded.out, "decoded");
  ASSERT_TRUE(file.database) << file.error;
  ASSERT_EQ(file.database->levels.size(), 1u);
  EXPECT_EQ(EncodeLevel(file.database->levels[0]).code, text);

  // Two characters fewer is 12 bits missing. The tool must exit with 1 and print no partial level.
  const ToolRun refused = Tool({"decode", text.substr(0, text.size() - 2)});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(refused.out.empty());
  EXPECT_THAT(refused.err, HasSubstr("cut short"));
  const ToolRun noLevel = Tool({"code", RAILSLIDE_LEVELS_FILE, "--level", "999"});
  EXPECT_EQ(noLevel.code, 1);
  EXPECT_THAT(noLevel.err, HasSubstr("there is no level 999"));
}

}  // namespace
}  // namespace railslide
