// The commands of railslide-levels.
#include "tools/levels/levels_tool.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "board/board_model.h"
#include "board/daily.h"
#include "board/difficulty.h"
#include "board/hint.h"
#include "board/level_code.h"
#include "board/level_file.h"
#include "board/level_proof.h"
#include "board/move_step.h"
#include "board/rail_shapes.h"
#include "board/rating.h"
#include "board/route_search.h"
#include "board/solver.h"
#include "tools/levels/curve_command.h"
#include "tools/levels/generate_command.h"

namespace railslide {

namespace {

using engine::GridPos;
using Json = nlohmann::ordered_json;

// Stands in for a path in messages about input that has no file name.
constexpr const char* kStdinName = "<stdin>";

// About 32 bytes a state: 1.6 GB, past what a level designer's machine should give one search.
constexpr int64_t kMaxBudget = 50'000'000;

bool ParseBudget(const std::string& text, int64_t& out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > kMaxBudget)
    return false;
  out = v;
  return true;
}

// Option text in a one-line message; keep it short.
std::string Shown(const std::string& text) {
  return text.size() > 24 ? text.substr(0, 24) + "..." : text;
}

// The levels of a file, or the single level an inspect reads from standard input.
struct Source {
  std::string name;
  std::vector<Level> levels;
};

std::optional<Source> ReadSource(const std::string& path, std::istream& in, std::ostream& err) {
  Source source;
  if (path != "-") {
    auto file = LoadLevelsFile(path);
    if (!file.database) {
      err << file.error << "\n";
      return std::nullopt;
    }
    source.name = path;
    source.levels = std::move(file.database->levels);
    return source;
  }
  source.name = kStdinName;
  // One byte past the limit tells a file at the limit from a longer one.
  std::string text(kMaxLevelsFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxLevelsFileBytes) {
    err << kStdinName << ": more than 16 MiB; a level file holds at most that\n";
    return std::nullopt;
  }
  std::string error;
  const auto document = ParseJsonText(text, kStdinName, &error);
  if (!document) {
    err << error << "\n";
    return std::nullopt;
  }
  if (document->is_object() && document->contains("levels")) {
    auto file = ParseLevelsJson(*document, kStdinName);
    if (!file.database) {
      err << file.error << "\n";
      return std::nullopt;
    }
    source.levels = std::move(file.database->levels);
    return source;
  }
  auto level = ParseLevelJson(*document, kStdinName);
  if (!level.level) {
    err << level.error << "\n";
    return std::nullopt;
  }
  source.levels.push_back(std::move(*level.level));
  return source;
}

// Levels are counted from 1, as players count them.
const Level* PickLevel(const Source& source, int number, std::ostream& err) {
  // With three levels, 1 to 3 are accepted and 3 gives index 2; an empty source refuses every
  // number. The returned pointer refers into source, so it is valid while the caller keeps that
  // alive.
  const int count = static_cast<int>(source.levels.size());
  if (number < 1 || number > count) {
    err << source.name << ": there is no level " << number << "; levels run from 1 to " << count
        << "\n";
    return nullptr;
  }
  return &source.levels[static_cast<size_t>(number - 1)];
}

BoardModel BoardOf(const Level& level) {
  // The loader has checked the record, so it always makes a board.
  return *BoardModel::FromLevel(level).board;
}

std::string Letters(const std::vector<GridPos>& moves) {
  std::string text;
  for (const GridPos d : moves) text += MoveLetter(d);
  return text;
}

// The switch has no default, so a compiler can warn when a new piece is left out; the last return
// covers values outside the enumeration.
const char* PieceName(Rails piece) {
  switch (piece) {
    case Rails::None:
      return "None";
    case Rails::Cross3:
      return "Cross3";
    case Rails::Cross4:
      return "Cross4";
    case Rails::Straight:
      return "Straight";
    case Rails::Turn:
      return "Turn";
  }
  return "None";
}

Json SlotJson(GridPos p) {
  return Json::array({p.x, p.y});
}

// Right-aligned in `width`, with at least two spaces before it however wide the value.
std::string Column(const std::string& text, size_t width) {
  return std::string(text.size() + 2 > width ? 2 : width - text.size(), ' ') + text;
}

int Validate(const std::string& path, SolveLimits limits, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const auto source = ReadSource(path, in, err);
  if (!source) return 1;
  const auto began = std::chrono::steady_clock::now();
  out << "level  size  optimum  score  maxMoves  gold  mines  verdict\n";
  int failures = 0;
  for (size_t i = 0; i < source->levels.size(); ++i) {
    const Level& level = source->levels[i];
    const BoardModel board = BoardOf(level);
    const LevelProof proof = ProveLevel(level, limits);
    const SolveResult& solved = proof.solved;
    const std::string& verdict = proof.verdict;
    const std::string size = std::to_string(level.size.x) + "x" + std::to_string(level.size.y);
    const bool known = solved.status == SolveStatus::Solved;
    const std::string optimum = known ? std::to_string(solved.optimum) : "-";
    const std::string score = known ? std::to_string(DifficultyScore(board, solved)) : "-";
    out << std::setw(5) << i + 1 << "  " << std::left << std::setw(4) << size << std::right
        << Column(optimum, 9) << Column(score, 7) << Column(std::to_string(level.maxMoves), 10)
        << Column(std::to_string(board.GoldBarsAmount()), 6)
        << Column(board.HasMines() ? "2" : "0", 7) << "  " << verdict << "\n";
    if (verdict != "ok") {
      ++failures;
      err << source->name << ": level " << i + 1 << ": " << verdict << "\n";
    }
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - began)
                      .count();
  out << source->levels.size() << " levels, " << failures << " failed, in " << ms << " ms\n";
  return failures == 0 ? 0 : 1;
}

int SolveCommand(const std::string& path, int number, bool json, SolveLimits limits,
                 std::istream& in, std::ostream& out, std::ostream& err) {
  const auto source = ReadSource(path, in, err);
  if (!source) return 1;
  // Without --level (0), a file of one level needs no choosing.
  if (number == 0 && source->levels.size() != 1) {
    err << source->name << ": the file holds " << source->levels.size()
        << " levels; pick one with --level\n";
    return 2;
  }
  if (number == 0) number = 1;
  const Level* level = PickLevel(*source, number, err);
  if (!level) return 1;
  const BoardModel board = BoardOf(*level);
  const SolveResult solved = Solve(board, limits);
  if (solved.status != SolveStatus::Solved) {
    err << source->name << ": level " << number << ": "
        << (solved.status == SolveStatus::Unsolvable ? "unsolvable: "
            : solved.status == SolveStatus::Unknown  ? "optimum "
                                                     : "not solved: ")
        << solved.message << "\n";
    return 1;
  }
  if (json) {
    Json result;
    result["level"] = number;
    result["optimum"] = solved.optimum;
    result["moves"] = Letters(solved.moves);
    result["score"] = DifficultyScore(board, solved);
    result["statesExplored"] = solved.statesExplored;
    out << result.dump() << "\n";
  } else {
    out << "level " << number << ": optimum " << solved.optimum << ", score "
        << DifficultyScore(board, solved)
        << ", moves: " << (solved.moves.empty() ? "(solved as loaded)" : Letters(solved.moves))
        << " (" << solved.statesExplored << " states explored)\n";
  }
  return 0;
}

// Plays the moves as swipes would, and reports what the board would show.
std::optional<std::vector<GridPos>> ParseMoves(const std::string& moves, std::ostream& err) {
  // Turns letters into directions without touching a board. The first unknown letter refuses the
  // whole text, with its position counted from 1: in "RXL" the X is at position 2.
  std::vector<GridPos> directions;
  for (size_t i = 0; i < moves.size(); ++i) {
    const auto d = DirectionFromLetter(moves[i]);
    if (!d) {
      err << "--moves: '" << moves[i] << "' at position " << i + 1 << " is not one of R L U D\n";
      return std::nullopt;
    }
    directions.push_back(*d);
  }
  return directions;
}

// Plays the moves on the chosen level and prints the resulting board as one line of JSON. The
// moves are parsed before the source is read, so bad letters return 2 whatever the input holds; a
// bad source or level number returns 1. A move that cannot be played is listed as refused and the
// rest still run.
int Inspect(const std::string& path, int number, const std::string& moves, std::istream& in,
            std::ostream& out, std::ostream& err) {
  const auto parsed = ParseMoves(moves, err);
  if (!parsed) return 2;
  const std::vector<GridPos>& directions = *parsed;
  const auto source = ReadSource(path, in, err);
  if (!source) return 1;
  const Level* level = PickLevel(*source, number, err);
  if (!level) return 1;

  // Off the board until a test takes the tunnel, so the report can say it never did.
  RouteSearch unseen;
  unseen.firstMinePosition = {-1.0f, 0.0f, -1.0f};
  BoardState state(BoardOf(*level), std::move(unseen));
  // References into state, so they show the board and the search as each PlayMove leaves them.
  const BoardModel& board = state.board;
  const RouteSearch& search = state.search;
  // One piece per slot, found by the board's slot index. Slots missing from the first path update
  // keep a default piece.
  std::vector<RailPiece> pieces(static_cast<size_t>(board.SlotCount()));
  for (const SlotPiece& p : UpdatePathCellsGraphics(board)) {
    pieces[static_cast<size_t>(board.SlotIndex(p.slot))] = p.piece;
  }
  // Holds the latest turn of each mine, and stays empty for a mine that no move has turned.
  std::optional<int32_t> mineTurns[2];
  int32_t movesCount = 0;
  Json refused = Json::array();
  for (size_t i = 0; i < directions.size(); ++i) {
    // The last argument says whether the level still allows a move. With maxMoves 3 it turns false
    // once three tiles have slid; refused attempts do not use up the limit.
    const MoveOutcome move = PlayMove(state, directions[i], movesCount < level->maxMoves);
    if (!move.Moved()) {
      // Stores the index counted from 0, unlike the position ParseMoves reports: a refused first
      // move appears as 0.
      refused.push_back(i);
      continue;
    }
    ++movesCount;
    // Pieces belong to tiles: the sliding tile takes its piece along.
    std::swap(pieces[static_cast<size_t>(board.SlotIndex(move.emptyBefore))],
              pieces[static_cast<size_t>(board.SlotIndex(move.emptyAfter))]);
    // Written after the swap, so a redone piece replaces whatever was carried into its slot. In
    // the other order the swap could move the new piece away again.
    for (const SlotPiece& p : move.redone)
      pieces[static_cast<size_t>(board.SlotIndex(p.slot))] = p.piece;
    // Replaced just when the move reports a turn, so an earlier turn survives later moves that
    // leave the mine alone.
    if (move.mineTurns.first) mineTurns[0] = move.mineTurns.first;
    if (move.mineTurns.second) mineTurns[1] = move.mineTurns.second;
  }
  const bool solved = state.solved;

  Json result;
  result["solved"] = solved;
  // An empty Json value prints as null, which here means the board has no empty cell.
  result["empty"] = board.EmptyCellPosition() ? SlotJson(*board.EmptyCellPosition()) : Json();
  Json route = Json::array();
  for (const auto& point : search.playerMovePath)
    route.push_back(SlotJson(engine::WorldToSlot(point)));
  result["route"] = route;
  const GridPos firstMine = engine::WorldToSlot(search.firstMinePosition);
  // If no test took the tunnel, the position is still the one set before play, which is off the
  // board, and the report gives null.
  result["firstMinePosition"] = board.OnBoard(firstMine) ? SlotJson(firstMine) : Json();
  result["goldBarsAmount"] = board.GoldBarsAmount();
  result["goldBarsPicked"] = search.goldBarsPicked;
  Json highlighted = Json::array();
  for (const GridPos p : search.highlighted) highlighted.push_back(SlotJson(p));
  result["highlighted"] = highlighted;
  result["refused"] = refused;
  Json pieceList = Json::array();
  for (int32_t i = 0; i < board.SlotCount(); ++i) {
    const GridPos p = board.SlotAt(i);
    // The pieces array has an entry for every slot, so cells that are not rails are filtered out
    // here, by their type after the last move.
    if (board.At(p).type != CellType::Rails) continue;
    const RailPiece piece = pieces[static_cast<size_t>(i)];
    pieceList.push_back(
        Json{{"x", p.x}, {"y", p.y}, {"piece", PieceName(piece.piece)}, {"turn", piece.turn}});
  }
  result["pieces"] = pieceList;
  Json mines = Json::array();
  // Read after the moves have been played, so these are the mines' final slots. An absent mine is
  // left out of the list, while one that never turned is listed with a null turn.
  const std::optional<GridPos> mineSlots[2] = {board.FirstMineIndex(), board.SecondMineIndex()};
  for (int m = 0; m < 2; ++m) {
    if (!mineSlots[m]) continue;
    mines.push_back(Json{{"x", mineSlots[m]->x},
                         {"y", mineSlots[m]->y},
                         {"turn", mineTurns[m] ? Json(*mineTurns[m]) : Json()}});
  }
  result["mines"] = mines;
  result["grid"] = GridRows(board);
  out << result.dump() << "\n";
  return 0;
}

// The game's hint from the board the moves reach, without the game's move limit.
int HintCommand(const std::string& path, int number, const std::string& moves, std::istream& in,
                std::ostream& out, std::ostream& err) {
  // Parsed before the source is read, as in Inspect, so a bad letter returns 2 even if the file
  // cannot be loaded.
  const auto directions = ParseMoves(moves, err);
  if (!directions) return 2;
  const auto source = ReadSource(path, in, err);
  if (!source) return 1;
  const Level* level = PickLevel(*source, number, err);
  if (!level) return 1;
  BoardModel board = BoardOf(*level);
  RouteSearch search;
  // Tested before the first move, because a level may be solved as loaded; then none of the given
  // moves is played.
  bool solved = search.IsLevelComplete(board);
  int32_t movesCount = 0;
  for (const GridPos d : *directions) {
    // The order matters because Move changes the board: a solved board or a used-up move limit has
    // to stop the evaluation before Move is reached. A refused move is skipped without being
    // counted.
    if (solved || movesCount >= level->maxMoves || !Move(board, d)) continue;
    ++movesCount;
    solved = search.IsLevelComplete(board);
  }
  const Hint hint = FindHint(board, -1, HintOrder::Fixed);
  Json result;
  // Built as a one-letter string, since the JSON library would store a bare char as a number.
  result["move"] = hint.move ? Json(std::string(1, MoveLetter(*hint.move))) : Json();
  result["optimum"] = hint.status == HintStatus::Move ? Json(hint.optimum) : Json();
  // The move and optimum keys are always printed, as null when there is nothing to give; the note
  // appears just when the search found no move to suggest.
  if (hint.status != HintStatus::Move) result["note"] = hint.note;
  out << result.dump() << "\n";
  return 0;
}

// Without a date it uses today's in UTC. A date that cannot be read returns 2, and a day whose
// level cannot be made returns 1.
int DailyCommand(const std::optional<std::string>& dateText, std::ostream& out, std::ostream& err) {
  DailyDate date = TodayUtc();
  if (dateText) {
    const auto parsed = ParseDailyDate(*dateText);
    if (!parsed) {
      err << "railslide-levels daily: --date '" << *dateText
          << "' is not a date YYYY-MM-DD from the year 2000 on\n";
      return 2;
    }
    date = *parsed;
  }
  const DailyResult daily = DailyLevel(date);
  if (!daily.level) {
    err << "railslide-levels daily: " << daily.error << "\n";
    return 1;
  }
  // The level goes to out and the summary to err, so redirected output is a level file and nothing
  // else.
  out << LevelsFileText({daily.level->level});
  err << DailyDateText(date) << ": seed " << daily.seed << ", optimum " << daily.level->optimum
      << "\n";
  return 0;
}

// Prints the code alone on its line, ready to be copied or piped into another command; errors go
// to err and return 1.
int CodeCommand(const std::string& path, int number, std::istream& in, std::ostream& out,
                std::ostream& err) {
  const auto source = ReadSource(path, in, err);
  if (!source) return 1;
  const Level* level = PickLevel(*source, number, err);
  if (!level) return 1;
  const LevelCodeResult code = EncodeLevel(*level);
  if (!code.code) {
    err << source->name << ": level " << number << ": " << code.error << "\n";
    return 1;
  }
  out << *code.code << "\n";
  return 0;
}

// Takes the code itself rather than a path, and wraps the decoded level in a one-level file, a
// form that ReadSource can load again.
int DecodeCommand(const std::string& code, std::ostream& out, std::ostream& err) {
  const LevelDecodeResult decoded = DecodeLevel(code);
  if (!decoded.level) {
    err << "railslide-levels decode: " << decoded.error << "\n";
    return 1;
  }
  out << LevelsFileText({*decoded.level});
  return 0;
}

}  // namespace

int RunLevelsTool(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  CLI::App app{"Checks, solves and inspects Railslide level files.", "railslide-levels"};
  app.set_version_flag("--version", std::string("railslide-levels ") + RAILSLIDE_VERSION);
  app.require_subcommand(1);

  std::string path;
  int level = 1;
  bool json = false;
  std::string moves;

  auto* validate = app.add_subcommand("validate",
                                      "check every level: content rules, solvable, "
                                      "optimum within maxMoves and worth three stars");
  validate->add_option("FILE", path, "level file")->required();
  SolveLimits limits;
  const char* budgetHelp =
      "arrangements the solver may store per level, up to 50000000; past it the optimum is "
      "unknown";
  // Read as text and checked after parsing: the message names the range, not a float's limits.
  std::string budgetText;
  validate->add_option("--budget", budgetText, budgetHelp);

  auto* solve = app.add_subcommand("solve", "print the fewest moves and one sequence (R L U D)");
  solve->add_option("FILE", path, "level file")->required();
  int solveLevel = 0;
  solve->add_option("--level", solveLevel, "level number, from 1 (default 1 for a file of one)");
  solve->add_flag("--json", json, "print JSON");
  solve->add_option("--budget", budgetText, budgetHelp);

  auto* inspect = app.add_subcommand("inspect", "play moves as swipes and print the board as JSON");
  inspect->add_option("FILE", path, "level file, or - for a level or level file on standard input")
      ->required();
  inspect->add_option("--level", level, "level number, from 1 (default 1)");
  inspect->add_option("--moves", moves, "moves as letters R L U D, the way the tile travels");
  inspect->add_flag("--json", json, "print JSON (the only output form)");

  auto* hint = app.add_subcommand("hint",
                                  "play moves as inspect does, then print the first optimal "
                                  "move (R L U D order) and the fewest moves as JSON");
  hint->add_option("FILE", path, "level file, or - for a level or level file on standard input")
      ->required();
  hint->add_option("--level", level, "level number, from 1 (default 1)");
  hint->add_option("--moves", moves, "moves as letters R L U D, the way the tile travels");
  hint->add_flag("--json", json, "print JSON (the only output form)");

  std::string date;
  auto* daily = app.add_subcommand("daily", "print the day's puzzle as a level file");
  daily->add_option("--date", date, "the day, YYYY-MM-DD (default today, UTC)");

  auto* code = app.add_subcommand("code", "print a level's code, the short text players share");
  code->add_option("FILE", path, "level file, or - for standard input")->required();
  code->add_option("--level", level, "level number, from 1 (default 1)");

  std::string codeText;
  auto* decode = app.add_subcommand("decode", "print the level a code holds as a level file");
  decode->add_option("CODE", codeText, "level code")->required();

  GenerateOptions generateOptions;
  auto* generate = AddGenerateCommand(app, generateOptions);
  CurveOptions curveOptions;
  auto* curve = AddCurveCommand(app, curveOptions);
  ArrangeOptions arrangeOptions;
  auto* arrange = AddArrangeCommand(app, arrangeOptions);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << "railslide-levels: " << e.what() << " (see --help)\n";
    return 2;
  }
  const bool budgetGiven = validate->count("--budget") || solve->count("--budget");
  if (budgetGiven && !ParseBudget(budgetText, limits.maxStates)) {
    err << "railslide-levels: --budget must be a whole number from 1 to " << kMaxBudget << " (got "
        << Shown(budgetText) << ")\n";
    return 2;
  }
  if (generate->parsed() && generate->count("--budget") &&
      (generateOptions.request.limits.maxStates < 1 ||
       generateOptions.request.limits.maxStates > kMaxBudget)) {
    err << "railslide-levels: --budget must be a whole number from 1 to " << kMaxBudget << "\n";
    return 2;
  }
  // A search that outgrows the machine is told as such, not as an abort.
  const auto run = [&]() -> int {
    if (validate->parsed()) return Validate(path, limits, in, out, err);
    if (solve->parsed()) return SolveCommand(path, solveLevel, json, limits, in, out, err);
    if (generate->parsed()) return RunGenerate(generateOptions, out, err);
    if (curve->parsed()) return RunCurve(curveOptions, out, err);
    if (arrange->parsed()) return RunArrange(arrangeOptions, out, err);
    if (daily->parsed()) {
      return DailyCommand(daily->count("--date") ? std::optional(date) : std::nullopt, out, err);
    }
    if (hint->parsed()) return HintCommand(path, level, moves, in, out, err);
    if (code->parsed()) return CodeCommand(path, level, in, out, err);
    if (decode->parsed()) return DecodeCommand(codeText, out, err);
    return Inspect(path, level, moves, in, out, err);
  };
  try {
    return run();
  } catch (const std::bad_alloc&) {
    err << "railslide-levels: out of memory; a smaller --budget needs less\n";
    return 1;
  }
}

}  // namespace railslide
