// The generate command.
#include "tools/levels/generate_command.h"

#include <chrono>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "board/board_model.h"
#include "board/level_file.h"

namespace railslide {

namespace {

using engine::GridPos;

// "7x5" or "3-12": two whole numbers around one separator.
bool ParsePair(const std::string& text, char separator, int32_t& a, int32_t& b) {
  const size_t at = text.find(separator);
  // Both sides must have text: "x5" fails on the position, and "7x" because nothing follows the
  // separator.
  if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return false;
  const std::string left = text.substr(0, at);
  const std::string right = text.substr(at + 1);
  for (const std::string* part : {&left, &right}) {
    // At most four digits keeps std::stoi within range, and digits alone rule out signs, spaces
    // and a second separator: "7x5x3" leaves "5x3" on the right and is refused.
    if (part->size() > 4 || part->find_first_not_of("0123456789") != std::string::npos)
      return false;
  }
  // Written once both parts have passed, so a refused text leaves a and b as they were.
  a = std::stoi(left);
  b = std::stoi(right);
  return true;
}

std::vector<std::string> Rows(const Level& level, bool solved) {
  // Rebuilds a board from the level's columns, indexed by x and then y, so that GridRows can turn
  // it into text. The solved and shuffled layouts differ in their cell types but share the extra
  // properties.
  BoardModel board(level.size, level.start, level.finish);
  for (int32_t x = 0; x < level.size.x; ++x) {
    for (int32_t y = 0; y < level.size.y; ++y) {
      const auto xs = static_cast<size_t>(x);
      const auto ys = static_cast<size_t>(y);
      const auto type = static_cast<CellType>(solved ? level.items[xs].ints[ys]
                                                     : level.itemsShuffled[xs].ints[ys]);
      board.SetCell({x, y}, Cell{type, static_cast<ExtraProperty>(level.extraProps[xs].ints[ys])});
    }
  }
  return GridRows(board);
}

void WriteRows(std::ostream& out, const char* name, const std::vector<std::string>& rows) {
  // The padding puts both opening brackets in one column: "grid" gets two spaces and "solved"
  // none. The name may have six characters at most, since the subtraction is unsigned.
  out << "     \"" << name << "\": " << std::string(6 - std::string(name).size(), ' ') << "[";
  for (size_t r = 0; r < rows.size(); ++r) {
    // Sixteen spaces place each further row under the first one, just after the bracket.
    if (r > 0) out << ",\n" << std::string(16, ' ');
    out << '"' << rows[r] << '"';
  }
  out << "]";
}

}  // namespace

std::string LevelsFileText(const std::vector<Level>& levels, int32_t order) {
  std::ostringstream out;
  out << "{" << (order > 1 ? "\"order\": " + std::to_string(order) + ", " : "")
      << "\"levels\": [\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    out << "    {" << (level.id > 0 ? "\"id\": " + std::to_string(level.id) + ", " : "")
        << "\"maxMoves\": " << level.maxMoves << ", \"music\": \"" << level.levelMusic
        << "\", \"start\": [" << level.start.x << ", " << level.start.y << "], \"finish\": ["
        << level.finish.x << ", " << level.finish.y << "],\n";
    WriteRows(out, "grid", Rows(level, false));
    if (!level.items.empty()) {
      out << ",\n";
      WriteRows(out, "solved", Rows(level, true));
    }
    out << "}" << (i + 1 < levels.size() ? "," : "") << "\n";
  }
  out << "]}\n";
  return out.str();
}

CLI::App* AddGenerateCommand(CLI::App& app, GenerateOptions& o) {
  auto* generate = app.add_subcommand(
      "generate", "make new levels with proven optima; the same arguments give the same levels");
  generate->add_option("--size", o.size, "board size WxH, from 2x3 to 10x10 (default 5x5)");
  generate->add_option("--gold", o.request.gold, "gold bars on the route (default 0)");
  generate->add_flag("--tunnel", o.request.tunnel, "a tunnel the route must take");
  generate->add_option("--optimum", o.optimum, "the range MIN-MAX of fewest moves to keep")
      ->required();
  generate->add_option("--ground", o.request.ground, "fixed # slots besides those the route needs");
  generate->add_option("--count", o.request.count, "levels to make (default 1)");
  generate->add_option("--seed", o.request.seed, "seed of the random stream (default 1)");
  generate->add_option("--budget", o.request.limits.maxStates,
                       "arrangements the solver may store per board; boards past it are dropped");
  generate->add_option("--min-rails", o.request.minRailSlides,
                       "drop boards whose optimal line slides fewer rail tiles");
  generate->add_flag("--no-greedy", o.request.skipGreedy,
                     "drop boards the greedy player solves at their optimum, and second boards "
                     "with a solved route already found");
  generate->add_flag("--keep-every-state", o.request.keepEveryState,
                     "from 8 x 8, search as the 8 x 8 chapter was made: every state kept, other "
                     "levels than without it");
  generate->add_option("--tracks", o.tracks, "music tracks to hand out in turn, comma separated");
  generate->add_option("--track-offset", o.request.trackOffset,
                       "which track the first level takes (from 0)");
  return generate;
}

// Returns 2 for arguments it cannot accept, 1 when generation fails and 0 on success. The parsed
// values are stored in o.request, which the caller sees changed.
int RunGenerate(GenerateOptions& o, std::ostream& out, std::ostream& err) {
  GenerateRequest& r = o.request;
  if (!ParsePair(o.size, 'x', r.size.x, r.size.y)) {
    err << "railslide-levels generate: --size '" << o.size << "' is not WxH, for example 6x7\n";
    return 2;
  }
  if (!ParsePair(o.optimum, '-', r.minOptimum, r.maxOptimum)) {
    err << "railslide-levels generate: --optimum '" << o.optimum
        << "' is not MIN-MAX, for example 12-18\n";
    return 2;
  }
  // Starts from an empty list so that the names in o.tracks are the ones used. Empty names are
  // skipped: "a,,b" gives a and b.
  r.tracks.clear();
  std::stringstream names(o.tracks);
  for (std::string name; std::getline(names, name, ',');) {
    if (!name.empty()) r.tracks.push_back(name);
  }
  // Comes after the size, range and tracks are filled in, because it judges the finished request.
  if (auto error = CheckRequest(r)) {
    err << "railslide-levels generate: " << *error << "\n";
    return 2;
  }
  // A steady clock, so a change of the system time cannot distort the duration.
  const auto began = std::chrono::steady_clock::now();
  const GenerateResult result = Generate(r);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - began)
                      .count();
  if (!result.error.empty()) {
    err << "railslide-levels generate: " << result.error << "\n";
    return 1;
  }
  std::vector<Level> levels;
  err << "level  size  optimum  score   states\n";
  for (size_t i = 0; i < result.levels.size(); ++i) {
    const GeneratedLevel& g = result.levels[i];
    levels.push_back(g.level);
    // std::left lasts until std::right, while std::setw covers just the next item; the size is
    // therefore joined into one string before it is written.
    err << std::setw(5) << i + 1 << "  " << std::left << std::setw(4)
        << (std::to_string(r.size.x) + "x" + std::to_string(r.size.y)) << std::right << std::setw(9)
        << g.optimum << std::setw(7) << g.score << std::setw(9) << g.states << "\n";
  }
  err << result.levels.size() << " levels from " << result.attempts << " boards (" << result.unknown
      << " past the solver's budget) in " << ms << " ms\n";
  out << LevelsFileText(levels);
  return 0;
}

}  // namespace railslide
