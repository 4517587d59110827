// Level file parsing and the content checks.
#include "board/level_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "engine/core/files.h"
#include "engine/core/json_text.h"

namespace railslide {

using engine::GridPos;
using nlohmann::json;

namespace {

// Bigger boards would not fit a phone screen, and the solver could not search them anyway.
constexpr int32_t kMaxSide = 16;

// Turns level JSON into Level values and reports the first fault as text. The Parse functions lead
// to ReadLevel, which reads the fields and the grid, applies CheckContentRules and, where a solved
// layout is given, compares it with the grid. The Read and Check functions return a message on
// failure and nothing on success, so a filled optional means refusal there. Grid text runs top row
// first, while the tables are indexed by column and then by y from the bottom; ReadGrid and
// GridRows convert between the two.
std::string Slot(GridPos p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Messages are built only on the way out: a good file, the common case, is read before the first
// frame and pays for no strings it never shows.
std::string Quoted(const char* key) {
  return std::string("\"") + key + "\"";
}

// Keys and parser messages can hold line breaks; each break character becomes a space so that an
// error stays on one line.
std::string OneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

// The readers take the field's value, found once by the caller, and its key for the messages.
std::optional<std::string> ReadInt(const json& value, const char* key, int32_t& out) {
  if (!value.is_number_integer()) return Quoted(key) + " must be a whole number";
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      return Quoted(key) + " is out of range";
    }
    out = static_cast<int32_t>(value.get<uint64_t>());
    return std::nullopt;
  }
  const int64_t v = value.get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    return Quoted(key) + " is out of range";
  }
  out = static_cast<int32_t>(v);
  return std::nullopt;
}

std::optional<std::string> ReadSlot(const json& value, const char* key, GridPos& out) {
  const auto shape = [key] { return Quoted(key) + " must be a slot [x, y] of two whole numbers"; };
  if (!value.is_array() || value.size() != 2) return shape();
  int32_t xy[2] = {0, 0};
  for (size_t i = 0; i < 2; ++i) {
    if (!value[i].is_number_integer()) return shape();
    const bool huge = value[i].is_number_unsigned() &&
                      value[i].get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()};
    const int64_t v = huge ? 0 : value[i].get<int64_t>();
    if (huge || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max()) {
      return Quoted(key) + " is out of range";
    }
    xy[i] = static_cast<int32_t>(v);
  }
  out = {xy[0], xy[1]};
  return std::nullopt;
}

// Rows top first into x-major tables. The row count and width are checked here; the characters too.
std::optional<std::string> ReadGrid(const json& rows, const char* key, GridPos& size,
                                    std::vector<Level::IntArray>& types,
                                    std::vector<Level::IntArray>* extras) {
  if (!rows.is_array() || rows.empty()) {
    return Quoted(key) + " must be a non-empty list of row strings";
  }
  if (rows.size() > kMaxSide) {
    return Quoted(key) + " has " + std::to_string(rows.size()) + " rows; at most " +
           std::to_string(kMaxSide) + " are supported";
  }
  const int32_t height = static_cast<int32_t>(rows.size());
  int32_t width = -1;
  for (int32_t r = 0; r < height; ++r) {
    const json& row = rows[static_cast<size_t>(r)];
    const auto rowName = [key, r] { return Quoted(key) + " row " + std::to_string(r + 1); };
    if (!row.is_string()) return rowName() + " must be a string";
    const std::string& text = row.get_ref<const std::string&>();
    const int32_t length = static_cast<int32_t>(text.size());
    if (width < 0) {
      if (length < 1) return rowName() + " is empty";
      if (length > kMaxSide) {
        return rowName() + " has " + std::to_string(length) + " slots; at most " +
               std::to_string(kMaxSide) + " are supported";
      }
      width = length;
      types.assign(static_cast<size_t>(width),
                   Level::IntArray(std::vector<int32_t>(static_cast<size_t>(height), 0)));
      if (extras) {
        extras->assign(static_cast<size_t>(width),
                       Level::IntArray(std::vector<int32_t>(static_cast<size_t>(height), 0)));
      }
    } else if (length != width) {
      return rowName() + " has " + std::to_string(length) + " slots but row 1 has " +
             std::to_string(width) + "; every row needs the same width";
    }
    const int32_t y = height - 1 - r;
    for (int32_t x = 0; x < width; ++x) {
      const char c = text[static_cast<size_t>(x)];
      const auto cell = CellFromChar(c);
      if (!cell) {
        const bool printable = c >= 0x20 && c < 0x7f;
        return rowName() + ", column " + std::to_string(x + 1) + ": unknown slot character " +
               (printable
                    ? std::string("'") + c + "'"
                    : std::string("(byte ") + std::to_string(static_cast<unsigned char>(c)) + ")") +
               "; use _ o = # G M";
      }
      types[static_cast<size_t>(x)].ints[static_cast<size_t>(y)] = static_cast<int32_t>(cell->type);
      if (extras) {
        (*extras)[static_cast<size_t>(x)].ints[static_cast<size_t>(y)] =
            static_cast<int32_t>(cell->extraProperty);
      }
    }
  }
  size = {width, height};
  return std::nullopt;
}

// The authored solved layout is a rearrangement of the same tiles: fixed tiles stay put.
std::optional<std::string> CheckSolvedLayout(const Level& level) {
  const auto& solved = level.items;
  int32_t counts[2][4] = {};
  for (int32_t x = 0; x < level.size.x; ++x) {
    for (int32_t y = 0; y < level.size.y; ++y) {
      const auto xs = static_cast<size_t>(x);
      const auto ys = static_cast<size_t>(y);
      const int32_t before = level.itemsShuffled[xs].ints[ys];
      const int32_t after = solved[xs].ints[ys];
      // Gold and mines are marked in extraProps, so their slots are fixed like static ones. Only
      // the tile type is compared: a G in "grid" may be written as = in "solved".
      const bool fixedBefore =
          before == static_cast<int32_t>(CellType::Static) || level.extraProps[xs].ints[ys] != 0;
      if (fixedBefore && after != before) {
        return "\"solved\" changes the fixed slot " + Slot({x, y}) +
               "; static tiles, gold bars and mines never move";
      }
      if (!fixedBefore && after == static_cast<int32_t>(CellType::Static)) {
        return "\"solved\" puts a static tile on " + Slot({x, y}) +
               ", which is not static in \"grid\"";
      }
      if (!fixedBefore) {
        ++counts[0][before];
        ++counts[1][after];
      }
    }
  }
  // Static tiles never reach the counts, which leaves three kinds to compare. For a grid row o=_
  // the solved row =o_ gives equal counts, while ==_ has two rails against one and is refused.
  for (int t = 0; t < 3; ++t) {
    if (counts[0][t] != counts[1][t]) {
      return std::string("\"solved\" is not a rearrangement of the tiles of \"grid\"");
    }
  }
  return std::nullopt;
}

// Fields, their types and the grid; then the content rules. The message has no source prefix.
std::optional<std::string> ReadLevel(const json& object, Level& level) {
  if (!object.is_object()) return std::string("a level must be a JSON object");
  enum Field {
    kMaxMoves,
    kMusic,
    kStart,
    kFinish,
    kGrid,
    kSolved,
    kCorrect,
    kReshuffle,
    kId,
    kAll
  };
  static constexpr const char* kNames[kAll] = {
      "maxMoves",          "music", "start", "finish", "grid", "solved", "isLevelCorrect",
      "needUpdateShuffle", "id"};
  // Each field looked up once, in one pass: looking a key up by name compares it with the
  // object's keys, and the shipped file's levels are read before the first frame.
  const json* field[kAll] = {};
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    int found = 0;
    while (found < kAll && key != kNames[found]) ++found;
    if (found == kAll) return "unknown field \"" + OneLine(key) + "\"";
    field[found] = &it.value();
  }
  for (const Field f : {kMaxMoves, kMusic, kStart, kFinish, kGrid}) {
    if (!field[f]) return std::string("missing field \"") + kNames[f] + "\"";
  }
  if (auto e = ReadInt(*field[kMaxMoves], kNames[kMaxMoves], level.maxMoves)) return e;
  if (field[kId]) {
    if (auto e = ReadInt(*field[kId], kNames[kId], level.id)) return e;
    if (level.id < 1) return "\"id\" is " + std::to_string(level.id) + "; ids start at 1";
  }
  const json& music = *field[kMusic];
  if (!music.is_string() || music.get_ref<const std::string&>().empty()) {
    return std::string("\"music\" must be a track name");
  }
  level.levelMusic = music.get<std::string>();
  if (auto e = ReadSlot(*field[kStart], kNames[kStart], level.start)) return e;
  if (auto e = ReadSlot(*field[kFinish], kNames[kFinish], level.finish)) return e;
  for (const Field f : {kCorrect, kReshuffle}) {
    if (field[f] && !field[f]->is_boolean()) return Quoted(kNames[f]) + " must be true or false";
  }
  level.isLevelCorrect = field[kCorrect] && field[kCorrect]->get<bool>();
  level.needUpdateShuffle = field[kReshuffle] && field[kReshuffle]->get<bool>();
  if (auto e = ReadGrid(*field[kGrid], kNames[kGrid], level.size, level.itemsShuffled,
                        &level.extraProps))
    return e;
  if (auto e = CheckContentRules(level)) return e;
  if (field[kSolved]) {
    GridPos solvedSize;
    if (auto e = ReadGrid(*field[kSolved], kNames[kSolved], solvedSize, level.items, nullptr))
      return e;
    if (solvedSize != level.size) return std::string("\"solved\" must have the shape of \"grid\"");
    if (auto e = CheckSolvedLayout(level)) return e;
  }
  return std::nullopt;
}

}  // namespace

// ReadGrid, the editor and CharFromCell all take the meaning of a letter from here. Matching is
// exact: a lower-case g or a space gives nothing.
std::optional<Cell> CellFromChar(char c) {
  switch (c) {
    case '_':
      return Cell{CellType::Empty, ExtraProperty::Normal};
    case 'o':
      return Cell{CellType::Movable, ExtraProperty::Normal};
    case '=':
      return Cell{CellType::Rails, ExtraProperty::Normal};
    case '#':
      return Cell{CellType::Static, ExtraProperty::Normal};
    case 'G':
      return Cell{CellType::Rails, ExtraProperty::Gold};
    case 'M':
      return Cell{CellType::Rails, ExtraProperty::Mine};
    default:
      return std::nullopt;
  }
}

// Finds the letter by trying CellFromChar, so the two directions cannot disagree. A letter added
// there must join this list too, or its cell comes out as '?', as does a pair that has no letter,
// such as a movable tile with gold.
char CharFromCell(Cell cell) {
  for (const char c : {'_', 'o', '=', '#', 'G', 'M'}) {
    if (CellFromChar(c) == cell) return c;
  }
  return '?';
}

std::vector<std::string> GridRows(const BoardModel& board) {
  const GridPos size = board.Size();
  std::vector<std::string> rows;
  // Walks y downwards so that the rows come out top first, the order ReadGrid expects.
  for (int32_t y = size.y - 1; y >= 0; --y) {
    std::string row;
    for (int32_t x = 0; x < size.x; ++x) row += CharFromCell(board.At({x, y}));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<std::string> CheckContentRules(const Level& level) {
  const GridPos size = level.size;
  if (size.x < 1 || size.y < 1) return std::string("the board needs at least one slot each way");
  const auto width = static_cast<size_t>(size.x);
  const auto height = static_cast<size_t>(size.y);
  if (level.itemsShuffled.size() != width || level.extraProps.size() != width) {
    return std::string("the cell tables do not have one column per slot of the board's width");
  }
  for (size_t x = 0; x < width; ++x) {
    if (level.itemsShuffled[x].ints.size() != height || level.extraProps[x].ints.size() != height) {
      return "column " + std::to_string(x) +
             " of the cell tables does not match the board's height";
    }
  }
  const auto board = BoardModel::FromLevel(level);
  if (!board.board) return board.error;
  const BoardModel& b = *board.board;

  std::vector<GridPos> empties, mines;
  for (int32_t i = 0; i < b.SlotCount(); ++i) {
    const GridPos p = b.SlotAt(i);
    const Cell cell = b.At(p);
    if (cell.type == CellType::Empty) empties.push_back(p);
    if (cell.IsMine()) mines.push_back(p);
    if (cell.extraProperty != ExtraProperty::Normal && cell.type != CellType::Rails) {
      return std::string(cell.HasGoldBar() ? "gold bar" : "mine") + " at " + Slot(p) +
             " is not on a rail slot";
    }
  }
  if (empties.empty()) return std::string("no empty slot '_'; a level needs exactly one");
  if (empties.size() > 1) {
    std::string where;
    for (const GridPos p : empties) where += (where.empty() ? "" : ", ") + Slot(p);
    return std::to_string(empties.size()) + " empty slots '_' at " + where +
           "; a level needs exactly one";
  }
  struct End {
    const char* name;
    GridPos slot;
    int32_t row;
    const char* rowName;
  };
  for (const End end :
       {End{"start", level.start, 0, "bottom"}, End{"finish", level.finish, size.y - 1, "top"}}) {
    const auto name = [&end] { return std::string(end.name) + " " + Slot(end.slot); };
    if (!b.OnBoard(end.slot)) {
      return name() + " is off the " + std::to_string(size.x) + " x " + std::to_string(size.y) +
             " board";
    }
    if (b.At(end.slot).type != CellType::Rails) {
      return name() + " is '" + CharFromCell(b.At(end.slot)) +
             "', not a rail slot ('=', 'G' or 'M')";
    }
    if (end.slot.y != end.row) {
      return name() + " is not in the " + end.rowName + " row (y = " + std::to_string(end.row) +
             ")";
    }
  }
  if (level.start == level.finish) return "start and finish are the same slot " + Slot(level.start);
  if (mines.size() != 0 && mines.size() != 2) {
    std::string where;
    for (const GridPos p : mines) where += (where.empty() ? "" : ", ") + Slot(p);
    return std::to_string(mines.size()) + (mines.size() == 1 ? " mine 'M' at " : " mines 'M' at ") +
           where + "; a level has no mines or exactly two";
  }
  if (level.maxMoves < 1) {
    return "\"maxMoves\" is " + std::to_string(level.maxMoves) + "; it must be at least 1";
  }
  return std::nullopt;
}

// Gives nothing on bad text and fills error if the caller passed one; on success error is left
// untouched.
std::optional<json> ParseJsonText(std::string_view text, std::string_view source,
                                  std::string* error) {
  engine::JsonText<json> parsed = engine::ParseJsonStrict<json>(text);
  if (!parsed.value && error)
    *error = std::string(source) + ": not valid JSON: " + OneLine(parsed.error);
  return std::move(parsed.value);
}

LevelsFileResult ParseLevelsJson(const json& document, std::string_view source) {
  LevelsFileResult result;
  const std::string prefix = std::string(source) + ": ";
  if (!document.is_object() || !document.contains("levels")) {
    result.error = prefix + "expected an object {\"levels\": [...]}";
    return result;
  }
  for (const auto& item : document.items()) {
    if (item.key() != "levels" && item.key() != "order") {
      result.error = prefix + "unknown field \"" + OneLine(item.key()) + "\"";
      return result;
    }
  }
  const json& levels = document.at("levels");
  if (!levels.is_array() || levels.empty()) {
    result.error = prefix + "\"levels\" must be a non-empty list of levels";
    return result;
  }
  LevelsDatabase database;
  if (document.contains("order")) {
    if (auto e = ReadInt(document.at("order"), "order", database.order); e || database.order < 1) {
      result.error = prefix + "\"order\" must be a whole number from 1";
      return result;
    }
  }
  // A save names levels by id: two levels under one id would share their stars.
  std::map<int32_t, size_t> ids;
  for (size_t i = 0; i < levels.size(); ++i) {
    Level level;
    if (auto e = ReadLevel(levels[i], level)) {
      result.error = prefix + "level " + std::to_string(i + 1) + ": " + *e;
      return result;
    }
    if (i > 0 && (level.id != 0) != (database.levels[0].id != 0)) {
      result.error = prefix + "level " + std::to_string(i + 1) +
                     ": either every level has an \"id\" or none has";
      return result;
    }
    if (level.id != 0) {
      const auto [other, fresh] = ids.emplace(level.id, i);
      if (!fresh) {
        result.error = prefix + "level " + std::to_string(i + 1) + ": \"id\" " +
                       std::to_string(level.id) + " is level " + std::to_string(other->second + 1) +
                       "'s already";
        return result;
      }
    }
    database.levels.push_back(std::move(level));
  }
  result.database = std::move(database);
  return result;
}

LevelsFileResult ParseLevelsText(std::string_view text, std::string_view source) {
  LevelsFileResult result;
  if (auto document = ParseJsonText(text, source, &result.error)) {
    return ParseLevelsJson(*document, source);
  }
  return result;
}

LevelsFileResult LoadLevelsFile(const std::string& path) {
  std::string error;
  const auto bytes = engine::ReadFileBytes(path, &error, kMaxLevelsFileBytes);
  if (!bytes) {
    LevelsFileResult result;
    result.error = path + ": cannot read the file" + (error.empty() ? "" : ": " + OneLine(error));
    return result;
  }
  return ParseLevelsText(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
}

// Takes one bare level object without the "levels" wrapper, so the message carries the source but
// no level number. On failure result.level stays unset.
LevelResult ParseLevelJson(const json& object, std::string_view source) {
  LevelResult result;
  Level level;
  if (auto e = ReadLevel(object, level)) {
    result.error = std::string(source) + ": " + *e;
    return result;
  }
  result.level = std::move(level);
  return result;
}

// If the text does not parse, the message is in result.error and level is unset; otherwise the
// result comes whole from ParseLevelJson.
LevelResult ParseLevelText(std::string_view text, std::string_view source) {
  LevelResult result;
  if (auto object = ParseJsonText(text, source, &result.error))
    return ParseLevelJson(*object, source);
  return result;
}

}  // namespace railslide
