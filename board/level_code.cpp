// Level codes: a version character, then base64url (no padding) over header, grid and a CRC-16.
#include "board/level_code.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/level_file.h"

namespace railslide {

namespace {

using engine::GridPos;

// A character's position is its 6-bit value, for the version as well as the data. Reordering the
// string would make existing codes unreadable.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Slot kinds in the order the grid's three-bit fields number them.
constexpr std::string_view kSlotChars = "_o=#GM";
// The loader takes sides up to 16, which a nibble holds as side - 1.
constexpr int32_t kMaxSide = 16;
// The name's length is written as a single byte.
constexpr size_t kMaxMusic = 255;

// Track names are plain ASCII with nothing JSON escapes, so a decoded name prints unchanged.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxMusic) return false;
  for (const char c : name) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, so
    // below 0x20, or above 0x7e.
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}

int DigitOf(char c) {
  const size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// CRC-16/CCITT: every burst of up to 16 bits is caught, so one mistyped character (6 bits) or two
// neighbours swapped (12 bits) always is.
uint16_t Crc16(const std::vector<uint8_t>& bytes, size_t count) {
  // The bits are taken highest first. `count` lets the decoder leave out the two stored checksum
  // bytes at the end.
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < count; ++i) {
    crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
    for (int b = 0; b < 8; ++b) {
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

size_t GridBytes(GridPos size) {
  // Three bits per slot, rounded up to whole bytes: 5 x 5 needs 75 bits, so 10 bytes.
  return (static_cast<size_t>(size.x * size.y) * 3 + 7) / 8;
}

// The version byte comes first so the checksum covers it as well.
std::vector<uint8_t> Payload(const Level& level) {
  // Sides are stored less one so that 16 fits a nibble: 7 x 5 becomes 0x64. Of start and finish
  // only the columns are kept, since their rows are the bottom and the top one.
  std::vector<uint8_t> bytes{static_cast<uint8_t>(kLevelCodeVersion),
                             static_cast<uint8_t>((level.size.x - 1) << 4 | (level.size.y - 1)),
                             static_cast<uint8_t>(level.start.x << 4 | level.finish.x)};
  auto moves = static_cast<uint32_t>(level.maxMoves);
  // Seven bits per byte, lowest group first, with the high bit set while more follow: 305 becomes
  // 0xB1 0x02. The loop tests at the end so that zero still writes one byte.
  do {
    const auto low = static_cast<uint8_t>(moves & 0x7F);
    moves >>= 7;
    bytes.push_back(static_cast<uint8_t>(low | (moves ? 0x80 : 0)));
  } while (moves);
  bytes.push_back(static_cast<uint8_t>(level.levelMusic.size()));
  bytes.insert(bytes.end(), level.levelMusic.begin(), level.levelMusic.end());
  std::vector<uint8_t> grid(GridBytes(level.size), 0);
  size_t bit = 0;
  // Rows go from the top down, the order in which DecodeLevel rebuilds the grid's text rows.
  for (int32_t y = level.size.y - 1; y >= 0; --y) {
    for (int32_t x = 0; x < level.size.x; ++x, bit += 3) {
      const auto xs = static_cast<size_t>(x);
      const auto ys = static_cast<size_t>(y);
      const Cell cell{static_cast<CellType>(level.itemsShuffled[xs].ints[ys]),
                      static_cast<ExtraProperty>(level.extraProps[xs].ints[ys])};
      const auto kind = static_cast<uint32_t>(kSlotChars.find(CharFromCell(cell)));
      // The highest bit of a kind comes first. Kind 5 in the second slot sets bits 3 and 5 of the
      // first byte, 0x10 and 0x04.
      for (size_t b = 0; b < 3; ++b) {
        if (kind >> (2 - b) & 1)
          grid[(bit + b) / 8] |= static_cast<uint8_t>(0x80 >> ((bit + b) % 8));
      }
    }
  }
  bytes.insert(bytes.end(), grid.begin(), grid.end());
  const uint16_t crc = Crc16(bytes, bytes.size());
  bytes.push_back(static_cast<uint8_t>(crc >> 8));
  bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
  return bytes;
}

std::string Base64Url(const std::vector<uint8_t>& bytes, size_t from) {
  std::string text;
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = from; i < bytes.size(); ++i) {
    // Old bits shifted out at the top do no harm, as at most 13 bits are pending at any time.
    acc = acc << 8 | bytes[i];
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      text += kAlphabet[(acc >> bits) & 0x3F];
    }
  }
  // The last character is filled up with zero bits, which DecodeLevel insists on. A single byte
  // gives one full character and 2 bits, padded with 4 zeros.
  if (bits > 0) text += kAlphabet[(acc << (6 - bits)) & 0x3F];
  return text;
}

std::string Refuse(const std::string& why) {
  return "level code refused: " + why;
}

}  // namespace

LevelCodeResult EncodeLevel(const Level& level) {
  LevelCodeResult result;
  // The checks come before Payload, which indexes the tables and packs sides and name length
  // without testing them.
  if (auto error = CheckContentRules(level)) {
    result.error = "this level cannot be shared: " + *error;
    return result;
  }
  if (level.size.x > kMaxSide || level.size.y > kMaxSide) {
    result.error = "this level cannot be shared: the board is larger than 16 x 16";
    return result;
  }
  if (!PlainName(level.levelMusic)) {
    result.error =
        "this level cannot be shared: its track name must be 1 to 255 plain ASCII characters, "
        "without quotes or backslashes";
    return result;
  }
  const std::vector<uint8_t> bytes = Payload(level);
  // The version goes out as its own character, so the encoding starts at byte 1 and does not
  // repeat it.
  result.code = kAlphabet[kLevelCodeVersion] + Base64Url(bytes, 1);
  return result;
}

namespace {

LevelDecodeResult Fail(std::string error, LevelCodeFault fault) {
  LevelDecodeResult result;
  result.error = Refuse(error);
  result.fault = fault;
  return result;
}

// The first character no code has, named with its place.
std::optional<LevelDecodeResult> CheckCharacters(std::string_view code) {
  if (code.empty()) return Fail("the code is empty", LevelCodeFault::Empty);
  for (size_t i = 0; i < code.size(); ++i) {
    if (DigitOf(code[i]) >= 0) continue;
    const char c = code[i];
    const bool printable = c > 0x20 && c < 0x7f;
    return Fail(
        (printable ? std::string("'") + c + "'" : std::string("a blank or control character")) +
            " at position " + std::to_string(i + 1) +
            " is not part of a level code (A-Z a-z 0-9 - _)",
        LevelCodeFault::Character);
  }
  const int version = DigitOf(code[0]);
  if (version > kLevelCodeVersion) {
    return Fail("it is from a newer version of Railslide (code version " + std::to_string(version) +
                    "; this one reads up to " + std::to_string(kLevelCodeVersion) + ")",
                LevelCodeFault::NewerVersion);
  }
  if (version < 1) return Fail("it does not start with a code version", LevelCodeFault::Damaged);
  return std::nullopt;
}

// The code's six-bit digits as bytes, the version first; false when the leftover bits are not
// those the writer pads with (a code always ends on its last byte).
bool Unpack(std::string_view code, std::vector<uint8_t>& bytes) {
  bytes.assign(1, static_cast<uint8_t>(DigitOf(code[0])));
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 1; i < code.size(); ++i) {
    acc = (acc << 6 | static_cast<uint32_t>(DigitOf(code[i]))) & 0xFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return bits < 6 && (acc & ((1u << bits) - 1)) == 0;
}

// The move limit, seven bits a byte from `at`; moves `at` past it.
std::optional<LevelDecodeResult> ReadMoveLimit(const std::vector<uint8_t>& bytes, size_t& at,
                                               uint64_t& moves, const std::string& cutShort) {
  moves = 0;
  for (int shift = 0;; shift += 7) {
    if (at >= bytes.size()) return Fail(cutShort, LevelCodeFault::CutShort);
    const uint8_t b = bytes[at++];
    moves |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      // A writer never ends a number on a zero group, so such a code was altered.
      if (b == 0 && shift > 0) {
        return Fail("it is damaged: the move limit is padded", LevelCodeFault::Damaged);
      }
      return std::nullopt;
    }
    if (shift >= 28) {
      return Fail("it is damaged: the move limit does not end", LevelCodeFault::Damaged);
    }
  }
}

// The grid's rows as the level file spells them, three bits a slot from byte `from`.
std::optional<LevelDecodeResult> ReadRows(const std::vector<uint8_t>& bytes, size_t from,
                                          GridPos size, std::vector<std::string>& rows) {
  size_t bit = from * 8;
  for (int32_t r = 0; r < size.y; ++r) {
    std::string row;
    for (int32_t x = 0; x < size.x; ++x, bit += 3) {
      size_t kind = 0;
      for (size_t b = 0; b < 3; ++b)
        kind = kind << 1 | ((bytes[(bit + b) / 8] >> (7 - (bit + b) % 8)) & 1);
      if (kind >= kSlotChars.size()) {
        return Fail("it is damaged: slot (" + std::to_string(x) + ", " +
                        std::to_string(size.y - 1 - r) + ") has no kind",
                    LevelCodeFault::Damaged);
      }
      row += kSlotChars[kind];
    }
    rows.push_back(std::move(row));
  }
  return std::nullopt;
}

}  // namespace

LevelDecodeResult DecodeLevel(std::string_view code) {
  if (std::optional<LevelDecodeResult> refused = CheckCharacters(code)) return std::move(*refused);
  std::vector<uint8_t> bytes;
  const bool cleanEnd = Unpack(code, bytes);

  const std::string cutShort =
      "the code is cut short (" + std::to_string(code.size()) + " characters)";
  size_t at = 3;
  if (bytes.size() < at + 1) return Fail(cutShort, LevelCodeFault::CutShort);
  const GridPos size{(bytes[1] >> 4) + 1, (bytes[1] & 0x0F) + 1};
  uint64_t moves = 0;
  if (std::optional<LevelDecodeResult> refused = ReadMoveLimit(bytes, at, moves, cutShort)) {
    return std::move(*refused);
  }
  if (at >= bytes.size()) return Fail(cutShort, LevelCodeFault::CutShort);
  const size_t musicLength = bytes[at++];
  const size_t expected = at + musicLength + GridBytes(size) + 2;
  if (bytes.size() < expected) return Fail(cutShort, LevelCodeFault::CutShort);
  if (bytes.size() > expected || !cleanEnd) {
    return Fail("it is damaged: it does not end where its level does", LevelCodeFault::Damaged);
  }
  const uint16_t crc = static_cast<uint16_t>(bytes[expected - 2] << 8 | bytes[expected - 1]);
  if (Crc16(bytes, expected - 2) != crc) {
    return Fail("its checksum does not match: a character is mistyped or missing",
                LevelCodeFault::Damaged);
  }
  if (moves > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    return Fail("its move limit is out of range", LevelCodeFault::Damaged);
  }
  const std::string music(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + musicLength));
  if (!music.empty() && !PlainName(music)) {
    return Fail("it is damaged: its track name is not plain text", LevelCodeFault::Damaged);
  }

  // The level is handed to the loader as the file would spell it, so a code passes its rules.
  std::vector<std::string> rows;
  if (std::optional<LevelDecodeResult> refused = ReadRows(bytes, at + musicLength, size, rows)) {
    return std::move(*refused);
  }
  nlohmann::json object{{"maxMoves", moves},
                        {"music", music},
                        {"start", {bytes[2] >> 4, 0}},
                        {"finish", {bytes[2] & 0x0F, size.y - 1}},
                        {"grid", rows}};
  LevelResult parsed = ParseLevelJson(object, "the code's level");
  if (!parsed.level) return Fail(parsed.error, LevelCodeFault::LevelRule);
  LevelDecodeResult result;
  result.level = std::move(parsed.level);
  return result;
}

}  // namespace railslide
