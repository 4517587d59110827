// The level generator.
#include "board/generator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>

#include "board/board_model.h"
#include "board/curve.h"
#include "board/difficulty.h"
#include "board/route_search.h"
#include "engine/core/random.h"

namespace railslide {

using engine::GridPos;

namespace {

constexpr GridPos kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int32_t kMaxSide = 10;
constexpr int32_t kMaxOptimum = 60;

int32_t Distance(GridPos a, GridPos b) {
  return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// Which slots a route may use, and the route built so far.
class Grid {
 public:
  // Slots are stored column by column: on a 5 x 5 grid, (2, 3) sits at 2 * 5 + 3 = 13. All of them
  // start out free.
  explicit Grid(GridPos size) : size_(size), marks_(static_cast<size_t>(size.x * size.y), 0) {}
  bool OnBoard(GridPos p) const { return p.x >= 0 && p.y >= 0 && p.x < size_.x && p.y < size_.y; }
  // Does no bounds check, so callers pass slots on the board. MarkAt takes any position and calls
  // everything outside blocked, which lets the walk probe neighbours without testing the edges
  // itself.
  int32_t& Mark(GridPos p) { return marks_[static_cast<size_t>(p.x * size_.y + p.y)]; }
  int32_t MarkAt(GridPos p) const {
    return OnBoard(p) ? marks_[static_cast<size_t>(p.x * size_.y + p.y)] : kBlocked;
  }

  static constexpr int32_t kFree = 0;
  static constexpr int32_t kRoute = 1;
  static constexpr int32_t kBlocked = 2;  // the tunnel's wall, or outside the region

 private:
  GridPos size_;
  std::vector<int32_t> marks_;
};

// A self-avoiding way from `from` to `to` that never runs beside itself, so the route search
// has one chain to follow. Depth first over shuffled steps, mostly towards the target.
class PathMaker {
 public:
  PathMaker(Grid& grid, engine::Pcg32& random) : grid_(grid), random_(random) {}

  // maxLength counts slots, both ends included. On success the route stays marked in the grid; on
  // failure each mark made here is taken back, so the grid is as it was. The `from` slot is marked
  // without checking that it was free.
  std::optional<std::vector<GridPos>> Make(GridPos from, GridPos to, int32_t maxLength) {
    path_.assign(1, from);
    grid_.Mark(from) = Grid::kRoute;
    // Shared by the whole recursion of one Make, not per branch, so a hopeless layout is abandoned
    // after a bounded search.
    budget_ = 4000;
    maxLength_ = maxLength;
    if (Walk(from, to)) return path_;
    grid_.Mark(from) = Grid::kFree;
    return std::nullopt;
  }

 private:
  // True when `n` borders a route slot other than the one it is entered from. With a route (0,0),
  // (1,0), (1,1), stepping to (0,1) is refused because (0,0) lies next to it; that shortcut would
  // make the corner ambiguous.
  bool Touches(GridPos n, GridPos from) const {
    for (const GridPos d : kSteps) {
      const GridPos m = n + d;
      if (m != from && grid_.MarkAt(m) == Grid::kRoute) return true;
    }
    return false;
  }

  bool Walk(GridPos at, GridPos to) {
    if (at == to) return true;
    // The length test comes first, so a path that is already full costs no budget. Once the budget
    // is below zero, each further call fails at once and the recursion unwinds quickly.
    if (static_cast<int32_t>(path_.size()) >= maxLength_ || --budget_ < 0) return false;
    std::array<GridPos, 4> order{kSteps[0], kSteps[1], kSteps[2], kSteps[3]};
    for (int32_t i = 3; i > 0; --i)
      std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(random_.Range(0, i + 1))]);
    // Half the time the steps that close in on the target go first, which keeps routes from
    // filling the board while still letting them wind.
    if (random_.Range(0, 2) == 0) {
      // The sort is stable so steps of equal distance keep their shuffled order; it also leaves
      // the outcome independent of the standard library's sorting method.
      std::stable_sort(order.begin(), order.end(), [&](GridPos a, GridPos b) {
        return Distance(at + a, to) < Distance(at + b, to);
      });
    }
    for (const GridPos d : order) {
      const GridPos n = at + d;
      if (grid_.MarkAt(n) != Grid::kFree || Touches(n, at)) continue;
      // The path would hold size + 1 slots after this step and still needs at least Distance more.
      // With maxLength 6, 3 slots laid and a neighbour 3 away from the target, 3 + 3 + 1 = 7 is
      // too long, so the branch is cut before it is walked.
      if (Distance(n, to) + static_cast<int32_t>(path_.size()) + 1 > maxLength_) continue;
      grid_.Mark(n) = Grid::kRoute;
      path_.push_back(n);
      // Returning here skips the undo below, which is what leaves the finished path in path_ and
      // in the grid.
      if (Walk(n, to)) return true;
      path_.pop_back();
      grid_.Mark(n) = Grid::kFree;
    }
    return false;
  }

  Grid& grid_;
  engine::Pcg32& random_;
  std::vector<GridPos> path_;
  int32_t budget_ = 0;
  int32_t maxLength_ = 0;
};

// The route runs from start to finish. On a tunnel level the two mouths follow each other in it
// although they are not neighbours on the board.
struct Layout {
  BoardModel solved;
  std::vector<GridPos> route;
};

template <typename T>
void Shuffle(std::vector<T>& items, engine::Pcg32& random) {
  // Range excludes its upper bound, so item i - 1 may swap with itself. Lists of zero or one item
  // draw nothing from the random stream.
  for (size_t i = items.size(); i > 1; --i) {
    std::swap(items[i - 1], items[static_cast<size_t>(random.Range(0, static_cast<int32_t>(i)))]);
  }
}

// The solved board: a route from the start on the bottom row to the finish on the top row
// through every gold bar, and on a tunnel level through both mouths, with a wall between the
// halves that has one gap, so tiles still pass but a route around the tunnel costs rails.
std::optional<Layout> LayRoute(const GenerateRequest& request, engine::Pcg32& random) {
  const GridPos size = request.size;
  Grid grid(size);
  const GridPos start{random.Range(0, size.x), 0};
  const GridPos finish{random.Range(0, size.x), size.y - 1};
  const int32_t area = size.x * size.y;
  // Half the board, but at least one slot more than its height so that small boards stay possible:
  // 2 x 3 gives max(3, 4) = 4, just what a route between opposite corners needs, and 5 x 5 gives
  // max(12, 6) = 12.
  const int32_t longest = std::max(area / 2, size.y + 1);
  std::vector<GridPos> route;
  std::vector<GridPos> mines;
  std::vector<GridPos> wall;
  PathMaker maker(grid, random);
  if (!request.tunnel) {
    auto path = maker.Make(start, finish, longest);
    if (!path) return std::nullopt;
    route = *path;
  } else {
    // From 1 to size.y - 2, so at least one row remains on each side. This relies on the minimum
    // of 3 rows in CheckRequest.
    const int32_t wallRow = random.Range(1, size.y - 1);
    const int32_t gap = random.Range(0, size.x);
    for (int32_t x = 0; x < size.x; ++x) {
      if (x != gap) wall.push_back({x, wallRow});
      // The gap is blocked as well while the routes are laid, so neither of them can run through
      // the wall's row.
      grid.Mark({x, wallRow}) = Grid::kBlocked;
    }
    // Each half's route may not use the other half.
    for (int32_t x = 0; x < size.x; ++x) {
      for (int32_t y = wallRow + 1; y < size.y; ++y) grid.Mark({x, y}) = Grid::kBlocked;
    }
    const GridPos low{random.Range(0, size.x), random.Range(0, wallRow)};
    // A mouth on the start would leave that half without a route of its own. Giving up is cheap
    // here: Generate simply asks for another layout.
    if (low == start) return std::nullopt;
    auto bottom = maker.Make(start, low, std::max(longest / 2, wallRow + 2));
    if (!bottom) return std::nullopt;
    // Swaps the halves over: the upper one opens, and what is still free below closes. Slots of
    // the bottom route keep their route mark.
    for (int32_t x = 0; x < size.x; ++x) {
      for (int32_t y = 0; y < size.y; ++y) {
        if (y > wallRow) grid.Mark({x, y}) = Grid::kFree;
        if (y < wallRow && grid.MarkAt({x, y}) == Grid::kFree) grid.Mark({x, y}) = Grid::kBlocked;
      }
    }
    const GridPos high{random.Range(0, size.x), random.Range(wallRow + 1, size.y)};
    if (high == finish) return std::nullopt;
    auto top = maker.Make(high, finish, std::max(longest / 2, size.y - wallRow + 1));
    if (!top) return std::nullopt;
    route = *bottom;
    route.insert(route.end(), top->begin(), top->end());
    mines = {low, high};
    grid.Mark({gap, wallRow}) = Grid::kFree;
  }

  std::vector<GridPos> goldSlots;
  // Start, finish and mouths are left out because a cell holds a single extra property, and the
  // mouths are written over the board after the gold.
  for (const GridPos p : route) {
    if (p != start && p != finish && std::find(mines.begin(), mines.end(), p) == mines.end()) {
      goldSlots.push_back(p);
    }
  }
  if (static_cast<int32_t>(goldSlots.size()) < request.gold) return std::nullopt;
  Shuffle(goldSlots, random);
  goldSlots.resize(static_cast<size_t>(request.gold));

  std::vector<GridPos> spare;
  for (int32_t x = 0; x < size.x; ++x) {
    for (int32_t y = 0; y < size.y; ++y) {
      const GridPos p{x, y};
      const bool used = std::find(route.begin(), route.end(), p) != route.end() ||
                        std::find(wall.begin(), wall.end(), p) != wall.end();
      if (!used) spare.push_back(p);
    }
  }
  // The ground, the empty slot and at least two plain tiles for the empty one to work with.
  if (static_cast<int32_t>(spare.size()) < request.ground + 3) return std::nullopt;
  Shuffle(spare, random);

  // The order of these writes matters: the whole route is first laid as plain rails, then gold and
  // mouths replace some of its cells.
  BoardModel board(size, start, finish);
  for (const GridPos p : route) board.SetCell(p, Cell{CellType::Rails, ExtraProperty::Normal});
  for (const GridPos p : goldSlots) board.SetCell(p, Cell{CellType::Rails, ExtraProperty::Gold});
  for (const GridPos p : mines) board.SetCell(p, Cell{CellType::Rails, ExtraProperty::Mine});
  for (const GridPos p : wall) board.SetCell(p, Cell{CellType::Static, ExtraProperty::Normal});
  // The shuffled list is dealt out by position. With ground 2 and 7 spare slots, 0 and 1 become
  // fixed, 2 is the empty slot and 3 to 6 are movable tiles.
  for (size_t i = 0; i < spare.size(); ++i) {
    const bool ground = static_cast<int32_t>(i) < request.ground;
    const bool empty = static_cast<int32_t>(i) == request.ground;
    board.SetCell(spare[i], Cell{ground  ? CellType::Static
                                 : empty ? CellType::Empty
                                         : CellType::Movable,
                                 ExtraProperty::Normal});
  }
  RouteSearch search;
  // The layout is confirmed by the same route search that judges play, and it must use the tunnel
  // exactly when one was requested.
  if (!search.IsLevelComplete(board) || search.minesPassed != request.tunnel) return std::nullopt;
  return Layout{board, route};
}

}  // namespace

std::optional<BoardModel> Scramble(const BoardModel& solved, int32_t steps, engine::Pcg32& random) {
  BoardModel board = solved;
  // Zero equals no step, so the first move is not restricted by the rule against turning back.
  GridPos last{0, 0};
  // The end condition is tested before each move. With steps = 30 the board is first examined
  // after 30 moves and last after 429; past that the walk gives up.
  for (int32_t i = 0; i < steps + 400; ++i) {
    if (i >= steps && board.At(board.Start()).type == CellType::Rails &&
        board.At(board.Finish()).type == CellType::Rails) {
      RouteSearch search;
      // Any complete route counts here, not just the original one, since such a board would need
      // no moves at all.
      if (search.IsLevelComplete(board)) return std::nullopt;
      return board;
    }
    std::vector<GridPos> allowed;
    for (const GridPos d : kSteps) {
      if (d != GridPos{0, 0} - last && IsMoveAlowed(board, d)) allowed.push_back(d);
    }
    // Turning back is allowed only when no other way is open, as in a pocket with a single
    // entrance.
    if (allowed.empty() && IsMoveAlowed(board, GridPos{0, 0} - last))
      allowed.push_back(GridPos{0, 0} - last);
    if (allowed.empty()) return std::nullopt;
    last = allowed[static_cast<size_t>(random.Range(0, static_cast<int32_t>(allowed.size())))];
    Move(board, last);
  }
  return std::nullopt;
}

int32_t PlayerWalk(BoardModel& board, int32_t moves, engine::Pcg32& random,
                   std::vector<GridPos>* line) {
  RouteSearch search;
  GridPos last{0, 0};
  int32_t made = 0;
  while (made < moves && !search.IsLevelComplete(board)) {
    std::array<GridPos, 4> allowed{};
    int32_t count = 0;
    for (const GridPos d : kSteps) {
      if (d != GridPos{0, 0} - last && IsMoveAlowed(board, d))
        allowed[static_cast<size_t>(count++)] = d;
    }
    if (count == 0 && IsMoveAlowed(board, GridPos{0, 0} - last))
      allowed[static_cast<size_t>(count++)] = GridPos{0, 0} - last;
    if (count == 0) break;
    last = allowed[static_cast<size_t>(random.Range(0, count))];
    Move(board, last);
    if (line) line->push_back(last);
    ++made;
  }
  return made;
}

namespace {

// Builds one IntArray per x, the shape Level stores, from either the extra properties or the cell
// types.
std::vector<Level::IntArray> Table(const BoardModel& board, bool extras) {
  std::vector<Level::IntArray> table;
  for (int32_t x = 0; x < board.Size().x; ++x) {
    std::vector<int32_t> column;
    for (int32_t y = 0; y < board.Size().y; ++y) {
      const Cell cell = board.At({x, y});
      column.push_back(static_cast<int32_t>(extras ? static_cast<int32_t>(cell.extraProperty)
                                                   : static_cast<int32_t>(cell.type)));
    }
    table.emplace_back(std::move(column));
  }
  return table;
}

// The score levels were first sorted by. Kept for the batch order: shipped levels are named by
// their place in the first batches, and a changed sort would rename them.
int32_t BatchOrder(const BoardModel& board, const SolveResult& solved) {
  const auto searched = static_cast<int32_t>(
      std::bit_width(static_cast<uint64_t>(std::max<int64_t>(solved.statesExpanded, 0))));
  return solved.optimum + solved.railSlides + 3 * board.GoldBarsAmount() +
         (board.HasMines() ? 4 : 0) + searched;
}

// Replays the solver's moves on its own copy of the board and asks whether the route they complete
// goes through the tunnel.
bool TakesTunnel(BoardModel board, const std::vector<GridPos>& moves) {
  for (const GridPos d : moves) Move(board, d);
  RouteSearch search;
  return search.IsLevelComplete(board) && search.minesPassed;
}

}  // namespace

// An optimum of 10 gives 55 moves, and the largest one accepted, 60, gives 305.
int32_t GeneratedMaxMoves(int32_t optimum) {
  return 5 * optimum + 5;
}

std::optional<std::string> CheckRequest(const GenerateRequest& r) {
  const GridPos s = r.size;
  if (s.x < 2 || s.y < 3 || s.x > kMaxSide || s.y > kMaxSide) {
    return "--size " + std::to_string(s.x) + "x" + std::to_string(s.y) +
           ": boards run from 2 x 3 to 10 x 10";
  }
  if (r.gold < 0 || r.gold > 6)
    return "--gold " + std::to_string(r.gold) + ": from 0 to 6 gold bars";
  if (r.minOptimum < 1 || r.maxOptimum < r.minOptimum || r.maxOptimum > kMaxOptimum) {
    return "--optimum " + std::to_string(r.minOptimum) + "-" + std::to_string(r.maxOptimum) +
           ": needs 1 <= MIN <= MAX <= " + std::to_string(kMaxOptimum);
  }
  if (r.ground < 0 || r.ground > s.x * s.y - 4) {
    return "--ground " + std::to_string(r.ground) + ": too many for a " + std::to_string(s.x) +
           " x " + std::to_string(s.y) + " board";
  }
  if (r.count < 1 || r.count > 500) return "--count " + std::to_string(r.count) + ": from 1 to 500";
  if (r.tracks.empty()) return std::string("no music tracks to hand out");
  if (r.limits.maxStates < 1) {
    return "--budget " + std::to_string(r.limits.maxStates) + ": the solver needs at least 1 state";
  }
  return std::nullopt;
}

// The generator's loop as steps a frame can take: a board is laid and scrambled in one, and its
// solves go in slices, so the boards, their order and the random draws are the same however the
// work is cut.
class GenerateSearch::Impl {
 public:
  explicit Impl(const GenerateRequest& request) : request_(request), random_(request.seed) {
    if (auto error = CheckRequest(request)) {
      result_.error = *error;
      done_ = true;
      return;
    }
    limits_ = request.limits;
    // From 8 x 8 a board runs past the solver's budget far more often, so more are tried; the
    // smaller sizes keep the count the shipped levels and the daily puzzles were made with.
    const bool large = (request.size.x + 1) * request.size.y > 64;
    const int64_t perLevel = large ? 400 : 100;
    if (large && !request.keepEveryState) {
      limits_.dropCovered = true;
      limits_.maxMoves = request.maxOptimum;
    }
    attempts_ = request.maxAttempts > 0 ? request.maxAttempts : perLevel * int64_t{request.count};
    steps_ = 3 * request.maxOptimum;
  }

  bool Step(int64_t budget) {
    if (done_) return true;
    if (bypass_) {
      if (!bypass_->Step(budget)) return false;
      const bool cheap = bypass_->Result().status != SolveStatus::Unsolvable;
      bypass_.reset();
      if (!cheap) Keep();
      return done_;
    }
    if (solving_) {
      if (!solving_->Step(budget)) return false;
      Solved(solving_->Result());
      solving_.reset();
      return done_;
    }
    NextBoard();
    return done_;
  }
  bool Done() const { return done_; }
  GenerateResult& Result() { return result_; }

 private:
  void NextBoard() {
    if (static_cast<int32_t>(found_.size()) >= request_.count || result_.attempts >= attempts_) {
      return Finish();
    }
    if (request_.cancel && request_.cancel->load(std::memory_order_relaxed)) {
      result_.error = "cancelled";
      done_ = true;
      return;
    }
    layout_ = LayRoute(request_, random_);
    if (!layout_) {
      // Cheap, but a size that cannot hold the route must still end.
      if (++layoutsFailed_ > 50 * attempts_) Finish();
      return;
    }
    ++result_.attempts;
    board_ = Scramble(layout_->solved, steps_, random_);
    if (board_) solving_.emplace(*board_, limits_);
  }

  void Solved(const SolveResult& solved) {
    // Searched within the range only, a board with no line that short is too hard, and so, for
    // the walks to come, is one whose proof passed the budget.
    const bool withinRange = limits_.maxMoves >= 0;
    if (solved.status == SolveStatus::Unknown) ++result_.unknown;
    if (withinRange && solved.status != SolveStatus::Solved) {
      steps_ = std::max(steps_ - steps_ / 5 - 1, 2);
      return;
    }
    if (solved.status != SolveStatus::Solved) return;
    // Walk longer when the boards come out too easy, shorter when too hard.
    if (solved.optimum < request_.minOptimum) steps_ = std::min(steps_ + steps_ / 4 + 2, 4000);
    if (solved.optimum > request_.maxOptimum) steps_ = std::max(steps_ - steps_ / 5 - 1, 2);
    if (solved.optimum < request_.minOptimum || solved.optimum > request_.maxOptimum) return;
    solved_ = solved;
    if (!request_.tunnel) return Keep();
    if (!TakesTunnel(*board_, solved.moves)) return;
    // Whether it can be won around the tunnel in no more than the optimum; unproven counts as
    // yes.
    SolveLimits around = limits_;
    around.maxMoves = solved.optimum;
    around.aroundTunnel = true;
    bypass_.emplace(*board_, around);
  }

  void Keep() {
    const BoardModel& board = *board_;
    if (solved_.railSlides < request_.minRailSlides) return;
    if (request_.skipGreedy && PlayGreedy(board, solved_.optimum).solved) return;
    Level level;
    level.size = request_.size;
    level.itemsShuffled = Table(board, false);
    level.extraProps = Table(board, true);
    level.items = Table(layout_->solved, false);
    level.start = board.Start();
    level.finish = board.Finish();
    level.maxMoves = GeneratedMaxMoves(solved_.optimum);
    std::vector<std::string> key;
    for (const auto& column : level.itemsShuffled)
      key.emplace_back(column.ints.begin(), column.ints.end());
    for (const auto& column : level.extraProps)
      key.emplace_back(column.ints.begin(), column.ints.end());
    if (!seen_.insert(key).second) return;
    // One solved route scrambled twice is one puzzle twice.
    if (request_.skipGreedy && !routes_.insert(SolvedRouteKey(board, solved_.moves)).second) return;
    found_.push_back({std::move(level), solved_.optimum, DifficultyScore(board, solved_),
                      BatchOrder(board, solved_), solved_.statesExplored});
  }

  void Finish() {
    done_ = true;
    if (static_cast<int32_t>(found_.size()) < request_.count) {
      result_.error = "found " + std::to_string(found_.size()) + " of " +
                      std::to_string(request_.count) + " levels on a " +
                      std::to_string(request_.size.x) + " x " + std::to_string(request_.size.y) +
                      " board with optimum " + std::to_string(request_.minOptimum) + "-" +
                      std::to_string(request_.maxOptimum) + " after " +
                      std::to_string(result_.attempts) + " boards (" +
                      std::to_string(result_.unknown) +
                      " past the solver's budget); try a wider range or another size";
      return;
    }
    // A rising curve: easiest first; ties keep the order they were found in.
    std::stable_sort(found_.begin(), found_.end(),
                     [](const GeneratedLevel& a, const GeneratedLevel& b) {
                       return a.batchOrder < b.batchOrder;
                     });
    const auto tracks = static_cast<int32_t>(request_.tracks.size());
    for (size_t i = 0; i < found_.size(); ++i) {
      const int32_t track = (request_.trackOffset + static_cast<int32_t>(i)) % tracks;
      found_[i].level.levelMusic =
          request_.tracks[static_cast<size_t>(track < 0 ? track + tracks : track)];
    }
    result_.levels = std::move(found_);
  }

  GenerateRequest request_;
  engine::Pcg32 random_;
  SolveLimits limits_;
  int64_t attempts_ = 0;
  int32_t steps_ = 0;
  int64_t layoutsFailed_ = 0;
  std::set<std::vector<std::string>> seen_;
  std::set<std::string> routes_;
  std::vector<GeneratedLevel> found_;
  std::optional<Layout> layout_;
  std::optional<BoardModel> board_;
  SolveResult solved_;
  std::optional<SolveSearch> solving_;
  std::optional<SolveSearch> bypass_;
  GenerateResult result_;
  bool done_ = false;
};

GenerateSearch::GenerateSearch(const GenerateRequest& request)
    : impl_(std::make_unique<Impl>(request)) {}
GenerateSearch::~GenerateSearch() = default;
GenerateSearch::GenerateSearch(GenerateSearch&&) noexcept = default;
GenerateSearch& GenerateSearch::operator=(GenerateSearch&&) noexcept = default;

bool GenerateSearch::Step(int64_t budget) {
  return impl_->Step(budget);
}
bool GenerateSearch::Done() const {
  return impl_->Done();
}
GenerateResult GenerateSearch::Take() {
  return std::move(impl_->Result());
}

GenerateResult Generate(const GenerateRequest& request) {
  GenerateSearch search(request);
  while (!search.Step(std::numeric_limits<int64_t>::max())) {
  }
  return search.Take();
}

}  // namespace railslide
