// The curve command.
#include "tools/levels/curve_command.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <numeric>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "board/board_model.h"
#include "board/curve.h"
#include "board/difficulty.h"
#include "board/level_file.h"
#include "tools/levels/generate_command.h"

namespace railslide {

namespace {

// The first levels teach one idea each, and the obvious move is the lesson.
constexpr int32_t kTeachingLevels = 3;
constexpr double kMinRankCorrelation = 0.8;
constexpr int32_t kLargestFall = 2;

struct Row {
  int32_t optimum = -1;
  int32_t railSlides = 0;
  int32_t score = -1;
  GreedyPlay greedy;
  std::string route;
};

std::string Fixed(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << value;
  return text.str();
}

}  // namespace

CLI::App* AddCurveCommand(CLI::App& app, CurveOptions& o) {
  auto* curve = app.add_subcommand(
      "curve",
      "per level the optimum, rail slides, score and the greedy player's result; per chapter "
      "of 20 the falls and the rank correlation of optimum with order");
  curve->add_option("FILE", o.path, "level file")->required();
  curve->add_flag("--check", o.check,
                  "fail on a level the greedy player solves at its optimum, two levels with one "
                  "solved route, too few rail slides, a fall of 3 or a correlation below 0.8");
  curve->add_option("--budget", o.limits.maxStates, "arrangements the solver may store per level")
      ->check(CLI::PositiveNumber);
  return curve;
}

int RunCurve(const CurveOptions& o, std::ostream& out, std::ostream& err) {
  auto file = LoadLevelsFile(o.path);
  if (!file.database) {
    err << file.error << "\n";
    return 1;
  }
  const auto& levels = file.database->levels;
  std::vector<Row> rows;
  std::vector<std::string> broken;
  std::map<std::string, size_t> routes;
  out << "level  chapter  size  optimum  rails  score  greedy\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    const BoardModel board = *BoardModel::FromLevel(levels[i]).board;
    const SolveResult solved = Solve(board, o.limits);
    const std::string where = "level " + std::to_string(i + 1) + ": ";
    Row row;
    if (solved.status != SolveStatus::Solved) {
      broken.push_back(where + "no proven optimum: " + solved.message);
    } else {
      row.optimum = solved.optimum;
      row.railSlides = solved.railSlides;
      row.score = DifficultyScore(board, solved);
      row.greedy = PlayGreedy(board, solved.optimum);
      row.route = SolvedRouteKey(board, solved.moves);
    }
    const auto chapter = static_cast<int32_t>(i) / kLevelsPerChapter + 1;
    out << std::setw(5) << i + 1 << std::setw(9) << chapter << "  " << std::left << std::setw(4)
        << (std::to_string(levels[i].size.x) + "x" + std::to_string(levels[i].size.y)) << std::right
        << std::setw(9) << row.optimum << std::setw(7) << row.railSlides << std::setw(7)
        << row.score << "  "
        << (row.greedy.solved ? "solved in " + std::to_string(row.greedy.moves) : "lost") << "\n";
    if (row.optimum >= 0) {
      if (row.greedy.solved && static_cast<int32_t>(i) >= kTeachingLevels) {
        broken.push_back(where + "the greedy player solves it in " +
                         std::to_string(row.greedy.moves) + " moves, the optimum");
      }
      if (row.railSlides < MinRailSlides(chapter)) {
        broken.push_back(where + std::to_string(row.railSlides) + " rail slides; chapter " +
                         std::to_string(chapter) + " asks at least " +
                         std::to_string(MinRailSlides(chapter)));
      }
      const auto [twin, fresh] = routes.emplace(row.route, i);
      if (!fresh && static_cast<int32_t>(i) >= kTeachingLevels) {
        broken.push_back(where + "the same solved route, start and finish as level " +
                         std::to_string(twin->second + 1));
      }
    }
    rows.push_back(row);
  }

  out << "\nchapter  levels  optimum  rails  score   mean  falls  correlation\n";
  double lastMean = -1.0;
  for (size_t first = 0; first < rows.size(); first += kLevelsPerChapter) {
    const size_t end = std::min(rows.size(), first + kLevelsPerChapter);
    const auto chapter = static_cast<int32_t>(first) / kLevelsPerChapter + 1;
    std::vector<int32_t> optima;
    std::vector<int32_t> scores;
    int32_t fewestRails = 1 << 20;
    int32_t mostRails = 0;
    int32_t falls = 0;
    for (size_t i = first; i < end; ++i) {
      optima.push_back(rows[i].optimum);
      scores.push_back(rows[i].score);
      fewestRails = std::min(fewestRails, rows[i].railSlides);
      mostRails = std::max(mostRails, rows[i].railSlides);
      if (i > first && rows[i - 1].optimum - rows[i].optimum > kLargestFall) {
        ++falls;
        broken.push_back("level " + std::to_string(i + 1) + ": the optimum falls from " +
                         std::to_string(rows[i - 1].optimum) + " to " +
                         std::to_string(rows[i].optimum));
      }
    }
    const double rho = RankCorrelation(optima);
    const double mean =
        static_cast<double>(std::accumulate(scores.begin(), scores.end(), int64_t{0})) /
        static_cast<double>(std::max<size_t>(scores.size(), 1));
    const auto [low, high] = std::minmax_element(optima.begin(), optima.end());
    const auto [lowScore, highScore] = std::minmax_element(scores.begin(), scores.end());
    out << std::setw(7) << chapter << std::setw(8) << optima.size() << std::setw(9)
        << (std::to_string(*low) + "-" + std::to_string(*high)) << std::setw(7)
        << (std::to_string(fewestRails) + "-" + std::to_string(mostRails)) << std::setw(8)
        << (std::to_string(*lowScore) + "-" + std::to_string(*highScore)) << std::setw(7)
        << Fixed(mean) << std::setw(7) << falls << std::setw(13) << Fixed(rho) << "\n";
    if (optima.size() > 1 && rho < kMinRankCorrelation) {
      broken.push_back("chapter " + std::to_string(chapter) + ": the optimum follows the order " +
                       "with rank correlation " + Fixed(rho) + ", below " +
                       Fixed(kMinRankCorrelation));
    }
    if (mean <= lastMean) {
      broken.push_back("chapter " + std::to_string(chapter) + ": its mean score " + Fixed(mean) +
                       " is no higher than the chapter before's");
    }
    lastMean = mean;
  }
  int32_t greedySolved = 0;
  for (const Row& row : rows) greedySolved += row.greedy.solved ? 1 : 0;
  out << levels.size() << " levels; the greedy player solves " << greedySolved
      << " at their optimum; " << broken.size() << " rules broken\n";
  if (!o.check) return 0;
  for (const std::string& line : broken) err << o.path << ": " << line << "\n";
  return broken.empty() ? 0 : 1;
}

}  // namespace railslide

namespace railslide {

namespace {

struct Placed {
  Level level;
  SolveResult solved;
  int32_t score = 0;
};

std::optional<std::vector<Placed>> ReadSolved(const std::string& path, SolveLimits limits,
                                              std::ostream& err) {
  auto file = LoadLevelsFile(path);
  if (!file.database) {
    err << file.error << "\n";
    return std::nullopt;
  }
  std::vector<Placed> placed;
  for (size_t i = 0; i < file.database->levels.size(); ++i) {
    Placed p{file.database->levels[i], {}, 0};
    const BoardModel board = *BoardModel::FromLevel(p.level).board;
    p.solved = Solve(board, limits);
    if (p.solved.status != SolveStatus::Solved) {
      err << path << ": level " << i + 1 << ": no proven optimum: " << p.solved.message << "\n";
      return std::nullopt;
    }
    p.score = DifficultyScore(board, p.solved);
    placed.push_back(std::move(p));
  }
  return placed;
}

// Why a level may not stand in a chapter, or empty; takes its route into `routes` when it may.
std::string Unfit(const Placed& p, int32_t chapter, bool teaches, std::set<std::string>& routes) {
  const BoardModel board = *BoardModel::FromLevel(p.level).board;
  if (!teaches && PlayGreedy(board, p.solved.optimum).solved) return "the greedy player solves it";
  if (p.solved.railSlides < MinRailSlides(chapter))
    return std::to_string(p.solved.railSlides) + " rail slides";
  if (!routes.insert(SolvedRouteKey(board, p.solved.moves)).second && !teaches)
    return "a twin of an earlier level";
  return {};
}

}  // namespace

CLI::App* AddArrangeCommand(CLI::App& app, ArrangeOptions& o) {
  auto* arrange = app.add_subcommand(
      "arrange",
      "replace the levels curve --check rejects with spares, keeping their ids, and order each "
      "chapter by optimum, then score");
  arrange->add_option("FILE", o.path, "the level file as it was")->required();
  arrange->add_option("SPARES", o.spares, "a level file of spares per chapter of FILE")->required();
  arrange->add_option("--add", o.added, "a level file to append as a new chapter, with new ids");
  arrange
      ->add_option("--chapters", o.chapterOrder,
                   "which chapter of FILE each chapter becomes, from 1 (default in place)")
      ->delimiter(',');
  arrange->add_option("--order", o.order, "the arrangement's number (default 2)")
      ->check(CLI::PositiveNumber);
  arrange->add_option("--budget", o.limits.maxStates, "arrangements the solver may store per level")
      ->check(CLI::PositiveNumber);
  return arrange;
}

int RunArrange(const ArrangeOptions& o, std::ostream& out, std::ostream& err) {
  auto old = ReadSolved(o.path, o.limits, err);
  if (!old) return 1;
  const size_t chapters = (old->size() + kLevelsPerChapter - 1) / kLevelsPerChapter;
  if (o.spares.size() != chapters) {
    err << "railslide-levels arrange: " << o.path << " has " << chapters << " chapters but "
        << o.spares.size() << " spare files were given\n";
    return 2;
  }
  std::vector<size_t> from(chapters);
  std::iota(from.begin(), from.end(), 0);
  if (!o.chapterOrder.empty()) {
    std::vector<int32_t> sorted = o.chapterOrder;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> all(chapters);
    std::iota(all.begin(), all.end(), 1);
    if (sorted != all) {
      err << "railslide-levels arrange: --chapters must name each of the " << chapters
          << " chapters once\n";
      return 2;
    }
    for (size_t c = 0; c < chapters; ++c) from[c] = static_cast<size_t>(o.chapterOrder[c] - 1);
  }
  std::set<std::string> routes;
  std::vector<Placed> arranged;
  int32_t nextId = 0;
  for (size_t i = 0; i < old->size(); ++i) {
    if ((*old)[i].level.id == 0) (*old)[i].level.id = static_cast<int32_t>(i) + 1;
    nextId = std::max(nextId, (*old)[i].level.id + 1);
  }
  std::vector<std::string> sources = o.spares;
  sources.insert(sources.end(), o.added.begin(), o.added.end());
  for (size_t c = 0; c < sources.size(); ++c) {
    const size_t source = c < chapters ? from[c] : c;
    auto spares = ReadSolved(sources[source], o.limits, err);
    if (!spares) return 1;
    const auto chapter = static_cast<int32_t>(c) + 1;
    const size_t first = source * kLevelsPerChapter;
    std::vector<Placed> kept;
    size_t spare = 0;
    const auto takeSpare = [&](int32_t id) {
      while (spare < spares->size()) {
        Placed p = (*spares)[spare++];
        if (!Unfit(p, chapter, false, routes).empty()) continue;
        p.level.id = id;
        kept.push_back(std::move(p));
        return true;
      }
      return false;
    };
    if (c < chapters) {
      for (size_t i = first; i < std::min(old->size(), first + kLevelsPerChapter); ++i) {
        const Placed& p = (*old)[i];
        const auto teaches = static_cast<int32_t>(i) < kTeachingLevels;
        const std::string why = Unfit(p, chapter, teaches, routes);
        if (why.empty()) {
          kept.push_back(p);
          continue;
        }
        if (!takeSpare(p.level.id)) {
          err << "railslide-levels arrange: " << sources[source] << " has no spare left for level "
              << i + 1 << " (" << why << ")\n";
          return 1;
        }
        err << "level " << i + 1 << " (id " << p.level.id << "): " << why << "; replaced\n";
      }
    } else {
      for (size_t n = 0; n < static_cast<size_t>(kLevelsPerChapter); ++n) {
        if (!takeSpare(nextId)) {
          err << "railslide-levels arrange: " << sources[c] << " has too few levels for chapter "
              << chapter << "\n";
          return 1;
        }
        ++nextId;
      }
    }
    // The teaching levels keep their places; the rest climb by optimum, then by decisions.
    const size_t fixed = c == 0 ? static_cast<size_t>(kTeachingLevels) : 0;
    std::stable_sort(kept.begin() + static_cast<std::ptrdiff_t>(fixed), kept.end(),
                     [](const Placed& a, const Placed& b) {
                       return std::pair(a.solved.optimum, a.score) <
                              std::pair(b.solved.optimum, b.score);
                     });
    for (Placed& p : kept) arranged.push_back(std::move(p));
  }
  static const char* const kTracks[] = {"level-a", "level-b", "level-c", "level-d"};
  std::vector<Level> levels;
  for (size_t i = 0; i < arranged.size(); ++i) {
    arranged[i].level.levelMusic = kTracks[i % 4];
    levels.push_back(arranged[i].level);
  }
  out << LevelsFileText(levels, o.order);
  return 0;
}

}  // namespace railslide
