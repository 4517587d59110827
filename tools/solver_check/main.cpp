// railslide-solver-check: holds the solver and the hint to the previous solver's optima on the
// shipped levels and on boards far into a careless player's play, times the hints there, and
// lists the daily puzzles of a year, so a change to the search can be shown to change no answer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "board/daily.h"
#include "board/generator.h"
#include "board/hint.h"
#include "board/level_file.h"
#include "board/solver.h"
#include "tools/levels/generate_command.h"
#include "tools/solver_check/previous_solver.h"

namespace railslide {
namespace {

// The thread's own processor time: the machine the checks run on is shared, and a wall clock
// would count the other programs' turns too.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
};

double MsSince(double begin) {
  return Clock::now() - begin;
}

struct Figures {
  std::vector<double> ms;
  std::vector<double> states;
  std::vector<double> mb;
  void Add(double m, double s, double b) {
    ms.push_back(m);
    states.push_back(s);
    mb.push_back(b);
  }
  static double At(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
  }
  void Print(const char* what) const {
    std::printf(
        "%s: %zu boards; ms median %.2f p99 %.2f worst %.2f; states median %.0f worst %.0f; "
        "MB median %.1f worst %.1f\n",
        what, ms.size(), At(ms, 0.5), At(ms, 0.99), At(ms, 1.0), At(states, 0.5), At(states, 1.0),
        At(mb, 0.5), At(mb, 1.0));
  }
};

// Optimum, or -1 for no solution within the moves allowed; -2 when the search gave up.
int32_t OptimumOf(const SolveResult& r) {
  if (r.status == SolveStatus::Solved) return r.optimum;
  if (r.status == SolveStatus::Unsolvable) return -1;
  return -2;
}

int CheckLevels(const std::vector<Level>& levels) {
  int mismatches = 0;
  Figures classic, hint, before;
  for (size_t i = 0; i < levels.size(); ++i) {
    const BoardModel board = *BoardModel::FromLevel(levels[i]).board;
    auto begin = Clock::now();
    SolveResult old = previous::Solve(board);
    before.Add(MsSince(begin), static_cast<double>(old.statesExplored),
               static_cast<double>(old.bytes) / 1048576.0);
    begin = Clock::now();
    const SolveResult now = Solve(board);
    // Past 64 slots the previous solver takes no board: the hint is held to the search that
    // keeps every state, the one the 8 x 8 levels were proven with.
    if (old.status == SolveStatus::Unsupported) old = now;
    classic.Add(MsSince(begin), static_cast<double>(now.statesExplored),
                static_cast<double>(now.bytes) / 1048576.0);
    SolveLimits limits = SolveLimits::Hint();
    limits.maxStates = 50'000'000;
    begin = Clock::now();
    const SolveResult fast = Solve(board, limits);
    hint.Add(MsSince(begin), static_cast<double>(fast.statesExplored),
             static_cast<double>(fast.bytes) / 1048576.0);
    const bool same = OptimumOf(old) == OptimumOf(now) && OptimumOf(old) == OptimumOf(fast) &&
                      old.moves == now.moves && old.statesExpanded == now.statesExpanded;
    std::printf("level %3zu: optimum %d, solve %d, hint search %d (%lld states, before %lld)%s\n",
                i + 1, OptimumOf(old), OptimumOf(now), OptimumOf(fast),
                static_cast<long long>(fast.statesExplored),
                static_cast<long long>(old.statesExplored), same ? "" : "  MISMATCH");
    if (!same) ++mismatches;
  }
  before.Print("previous solver");
  classic.Print("solve");
  hint.Print("hint search");
  std::printf("%zu levels, %d disagree\n", levels.size(), mismatches);
  return mismatches == 0 ? 0 : 1;
}

int CheckWalks(const std::vector<Level>& levels, int first, int last, int count, uint64_t seed,
               bool compare) {
  engine::Pcg32 random(seed);
  Figures hints, old;
  double longestSlice = 0;
  int mismatches = 0;
  int answered = 0;
  int noRoom = 0;
  int tooHard = 0;
  for (int n = 0; n < count; ++n) {
    const int number = first + n % (last - first + 1);
    const Level& level = levels[static_cast<size_t>(number - 1)];
    BoardModel board = *BoardModel::FromLevel(level).board;
    const int32_t wanted = random.Range(level.maxMoves / 4, level.maxMoves);
    std::vector<engine::GridPos> walk;
    const int32_t made = PlayerWalk(board, wanted, random, &walk);
    const int32_t left = level.maxMoves - made;
    SolveLimits limits = SolveLimits::Hint();
    limits.maxMoves = left;
    if (const char* budget = std::getenv("RAILSLIDE_CHECK_BUDGET")) {
      limits.maxStates = std::atoll(budget);
    }
    auto begin = Clock::now();
    const Hint hint = FindHint(board, left, HintOrder::Fast, limits);
    const double ms = MsSince(begin);
    // Again in the browser's slices, timing the longest: what a frame carries past its share.
    SolveSearch sliced(board, limits);
    for (bool done = false; !done;) {
      const auto slice = Clock::now();
      done = sliced.Step(kHintSlice);
      longestSlice = std::max(longestSlice, MsSince(slice));
    }
    const SolveResult& held = sliced.Result();
    hints.Add(ms, static_cast<double>(hint.states), static_cast<double>(held.bytes) / 1048576.0);
    if (hint.status == HintStatus::Move) ++answered;
    if (hint.status == HintStatus::NoSolution) ++noRoom;
    if (hint.status == HintStatus::TooHard) ++tooHard;
    // With the walk's moves, so the board can be played again in the game (arrow keys).
    if (ms > 500 || hint.status == HintStatus::TooHard) {
      std::string letters;
      for (const engine::GridPos d : walk) letters += MoveLetter(d);
      std::printf(
          "slow: level %d after %d moves (%d left): %.1f ms, %lld states, status %d, optimum %d, "
          "walk %s\n",
          number, made, left, ms, static_cast<long long>(hint.states),
          static_cast<int>(hint.status), hint.optimum, letters.c_str());
    }
    if (!compare) continue;
    SolveLimits reference;
    reference.maxStates = 200'000'000;
    reference.maxMoves = left;
    begin = Clock::now();
    SolveResult exact = previous::Solve(board, reference);
    if (exact.status == SolveStatus::Unsupported) {
      // Past 64 slots the previous solver takes no board: the reference is the search that
      // keeps every state, the one the 8 x 8 levels were proven with.
      SolveLimits keeping = reference;
      keeping.maxStates = 12'000'000;
      exact = Solve(board, keeping);
    }
    old.Add(MsSince(begin), static_cast<double>(exact.statesExplored),
            static_cast<double>(exact.bytes) / 1048576.0);
    const int32_t want = OptimumOf(exact);
    const int32_t got = hint.status == HintStatus::Move         ? hint.optimum
                        : hint.status == HintStatus::Solved     ? 0
                        : hint.status == HintStatus::NoSolution ? -1
                                                                : -2;
    if (want >= 0 && std::getenv("RAILSLIDE_CHECK_GAPS")) {
      std::printf("gap: level %d after %d: optimum %d, bound %d, hint bound %d, states %lld\n",
                  number, made, want, exact.startBound, held.startBound,
                  static_cast<long long>(exact.statesExplored));
      for (const std::string& row : GridRows(board)) std::printf("  %s\n", row.c_str());
      std::printf("  %s\n",
                  [&] {
                    std::string line;
                    for (const auto d : exact.moves) line += MoveLetter(d);
                    return line;
                  }()
                      .c_str());
    }
    // A hint that gave up claims nothing; it is counted among the too hard, not here.
    if (want != got && got != -2) {
      ++mismatches;
      std::printf("MISMATCH: level %d after %d moves (%d left): previous %d, hint %d\n", number,
                  made, left, want, got);
    }
  }
  hints.Print("hints");
  std::printf("longest slice of %lld arrangements: %.2f ms\n", static_cast<long long>(kHintSlice),
              longestSlice);
  if (compare) old.Print("previous solver, unbounded");
  std::printf("%d boards: %d answered with a move, %d with no room, %d too hard; %d disagree\n",
              count, answered, noRoom, tooHard, mismatches);
  return mismatches == 0 && tooHard == 0 ? 0 : 1;
}

int ListDaily(int year, const std::string& out) {
  std::ofstream file;
  if (!out.empty()) {
    file.open(out);
    if (!file) {
      std::fprintf(stderr, "railslide-solver-check: cannot write %s\n", out.c_str());
      return 2;
    }
  }
  std::vector<double> ms;
  double longest = 0;
  std::string worstDay;
  double worst = 0;
  int failures = 0;
  for (int64_t day = DayNumber({year, 1, 1}); day < DayNumber({year + 1, 1, 1}); ++day) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
    const DailyDate date{static_cast<int32_t>(ymd.year()),
                         static_cast<int32_t>(static_cast<unsigned>(ymd.month())),
                         static_cast<int32_t>(static_cast<unsigned>(ymd.day()))};
    // In the slices the browser's frames take, timing the longest one.
    const auto begin = Clock::now();
    DailyMaking making(date);
    for (;;) {
      const auto slice = Clock::now();
      const bool done = making.Step(kDailySlice);
      longest = std::max(longest, MsSince(slice));
      if (done) break;
    }
    const DailyResult daily = making.Take();
    ms.push_back(MsSince(begin));
    if (ms.back() > worst) {
      worst = ms.back();
      worstDay = DailyDateText(date);
    }
    if (!daily.level) {
      ++failures;
      std::printf("%s: %s\n", DailyDateText(date).c_str(), daily.error.c_str());
      continue;
    }
    if (file) {
      file << DailyDateText(date) << " seed " << daily.seed << " optimum " << daily.level->optimum
           << "\n"
           << LevelsFileText({daily.level->level});
    }
  }
  const auto over = std::count_if(ms.begin(), ms.end(), [](double m) { return m > 500; });
  std::printf(
      "%zu days: median %.1f ms, worst %.1f ms on %s, %ld over 0.5 s, %d failed; longest slice "
      "%.2f ms\n",
      ms.size(), Figures::At(ms, 0.5), worst, worstDay.c_str(), static_cast<long>(over), failures,
      longest);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace railslide

int main(int argc, char** argv) {
  // Long runs go to files: each line as it is found.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  CLI::App app{"Holds the solver and the hints to the previous solver's answers.",
               "railslide-solver-check"};
  app.require_subcommand(1);
  std::string path;
  auto* levels = app.add_subcommand("levels", "every level's optimum, before and now");
  levels->add_option("FILE", path, "level file")->required();

  int first = 101;
  int last = 120;
  int count = 200;
  uint64_t seed = 1;
  bool compare = false;
  auto* walks = app.add_subcommand("walks", "hints on boards far into a random play");
  walks->add_option("FILE", path, "level file")->required();
  walks->add_option("--first", first, "first level of the range (default 101)");
  walks->add_option("--last", last, "last level of the range (default 120)");
  walks->add_option("--count", count, "boards, spread over the range (default 200)");
  walks->add_option("--seed", seed, "seed of the walks (default 1)");
  walks->add_flag("--compare", compare,
                  "hold each hint to the previous solver, unbounded (past 64 slots, to the search "
                  "that keeps every state, up to 12 million)");

  int year = 2027;
  std::string out;
  auto* daily = app.add_subcommand("daily", "make every daily puzzle of a year and time it");
  daily->add_option("--year", year, "the year (default 2027)");
  daily->add_option("--out", out, "write every day's level to this file, to compare runs");
  CLI11_PARSE(app, argc, argv);

  if (daily->parsed()) return railslide::ListDaily(year, out);
  auto file = railslide::LoadLevelsFile(path);
  if (!file.database) {
    std::fprintf(stderr, "%s\n", file.error.c_str());
    return 2;
  }
  const auto& all = file.database->levels;
  if (levels->parsed()) return railslide::CheckLevels(all);
  if (first < 1 || last < first || last > static_cast<int>(all.size()) || count < 1) {
    std::fprintf(stderr, "railslide-solver-check: levels %d-%d are not in the file (1-%zu)\n",
                 first, last, all.size());
    return 2;
  }
  return railslide::CheckWalks(all, first, last, count, seed, compare);
}
