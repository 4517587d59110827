// The greedy player, route keys and the rank correlation.
#include "board/curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <set>

#include "board/route_search.h"
#include "board/solver.h"

namespace railslide {

using engine::GridPos;

namespace {

constexpr GridPos kDirections[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Rail tiles 4-linked to `from` (itself a rail tile), marked in `group`; returns their gold.
int32_t LinkedRails(const BoardModel& board, GridPos from, std::vector<char>& group) {
  if (board.At(from).type != CellType::Rails) return 0;
  int32_t gold = 0;
  std::vector<GridPos> stack{from};
  group[static_cast<size_t>(board.SlotIndex(from))] = 1;
  while (!stack.empty()) {
    const GridPos p = stack.back();
    stack.pop_back();
    if (board.At(p).HasGoldBar()) ++gold;
    for (const GridPos d : kDirections) {
      const GridPos n = p + d;
      if (!board.OnBoard(n) || board.At(n).type != CellType::Rails) continue;
      char& mark = group[static_cast<size_t>(board.SlotIndex(n))];
      if (mark) continue;
      mark = 1;
      stack.push_back(n);
    }
  }
  return gold;
}

// How good a board looks to someone who sees rails, not the solution.
int32_t Looks(const BoardModel& board) {
  std::vector<char> low(static_cast<size_t>(board.SlotCount()), 0);
  std::vector<char> high(low.size(), 0);
  const int32_t gold =
      LinkedRails(board, board.Start(), low) + LinkedRails(board, board.Finish(), high);
  int32_t linked = 0;
  int32_t gap = board.Size().x + board.Size().y;
  for (int32_t i = 0; i < board.SlotCount(); ++i) {
    linked += low[static_cast<size_t>(i)] + high[static_cast<size_t>(i)];
    if (!low[static_cast<size_t>(i)]) continue;
    for (int32_t j = 0; j < board.SlotCount(); ++j) {
      if (!high[static_cast<size_t>(j)]) continue;
      const GridPos a = board.SlotAt(i);
      const GridPos b = board.SlotAt(j);
      gap = std::min(gap, std::abs(a.x - b.x) + std::abs(a.y - b.y));
    }
  }
  return 4 * (linked + gold) - gap;
}

std::string Key(const BoardModel& board) {
  std::string key;
  for (const Cell c : board.Cells())
    key += static_cast<char>('a' + 4 * static_cast<int32_t>(c.type) +
                             static_cast<int32_t>(c.extraProperty));
  return key;
}

}  // namespace

GreedyPlay PlayGreedy(const BoardModel& start, int32_t maxMoves) {
  GreedyPlay play;
  BoardModel board = start;
  RouteSearch search;
  if (search.IsLevelComplete(board)) {
    play.solved = true;
    return play;
  }
  std::set<std::string> seen{Key(board)};
  while (play.moves < maxMoves) {
    std::optional<BoardModel> best;
    int32_t bestLooks = 0;
    for (const GridPos d : kDirections) {
      BoardModel next = board;
      if (!Move(next, d)) continue;
      if (seen.count(Key(next))) continue;
      RouteSearch test;
      const int32_t looks = test.IsLevelComplete(next) ? 1 << 20 : Looks(next);
      if (!best || looks > bestLooks) {
        best = std::move(next);
        bestLooks = looks;
      }
    }
    if (!best) break;
    board = std::move(*best);
    seen.insert(Key(board));
    ++play.moves;
    if (bestLooks == 1 << 20) {
      play.solved = true;
      break;
    }
  }
  return play;
}

std::string SolvedRouteKey(const BoardModel& start, const std::vector<GridPos>& moves) {
  BoardModel board = start;
  for (const GridPos d : moves) Move(board, d);
  RouteSearch search;
  if (!search.IsLevelComplete(board)) return {};
  std::vector<int32_t> slots;
  for (const auto& point : search.playerMovePath)
    slots.push_back(board.SlotIndex(engine::WorldToSlot(point)));
  std::sort(slots.begin(), slots.end());
  std::string key = std::to_string(board.Size().x) + "x" + std::to_string(board.Size().y) + " " +
                    std::to_string(board.SlotIndex(board.Start())) + ">" +
                    std::to_string(board.SlotIndex(board.Finish()));
  for (const int32_t s : slots) key += " " + std::to_string(s);
  return key;
}

double RankCorrelation(const std::vector<int32_t>& values) {
  const size_t n = values.size();
  if (n < 2) return 0.0;
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(n);
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j + 1 < n && values[order[j + 1]] == values[order[i]]) ++j;
    const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2.0;
    for (size_t k = i; k <= j; ++k) ranks[order[k]] = mean;
    i = j + 1;
  }
  const double mid = (static_cast<double>(n) - 1.0) / 2.0;
  double both = 0.0;
  double places = 0.0;
  double spread = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double place = static_cast<double>(i) - mid;
    const double rank = ranks[i] - mid;
    both += place * rank;
    places += place * place;
    spread += rank * rank;
  }
  if (spread == 0.0) return 0.0;
  return both / std::sqrt(places * spread);
}

int32_t MinRailSlides(int32_t chapter) {
  return chapter < 2 ? 0 : chapter + 2;
}

}  // namespace railslide
