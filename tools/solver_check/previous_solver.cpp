// The solver as it stood before the hint search got its stronger bound and before states grew
// past 64 bits, kept whole so the check tool can hold the new one to its answers.
#include "tools/solver_check/previous_solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <optional>

#include "board/route_search.h"

namespace railslide::previous {

using engine::GridPos;

namespace {

constexpr GridPos kDirections[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int32_t kInfinite = 255;  // no route can ever be laid
constexpr int32_t kMaxCost = 1000;  // g and f stay below this
constexpr int32_t kMaxGold = 6;     // the bound tries every order of the gold bars

// Slots as bits, row by row with one spare bit after each row, so a shift by one never wraps a
// tile from one row's end to the next row's start.
class Geometry {
 public:
  explicit Geometry(const BoardModel& board)
      : width(board.Size().x), height(board.Size().y), stride(width + 1) {}

  bool Fits() const { return width >= 1 && height >= 1 && stride * height <= 64; }

  void Classify(const BoardModel& board) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        valid |= Bit({x, y});
        const Cell cell = board.At({x, y});
        const bool emptyTile =
            cell.type == CellType::Empty && cell.extraProperty == ExtraProperty::Normal;
        // The move rule decides which tiles travel; only these slots ever change.
        if (cell.IsMovable() || emptyTile) sliding |= Bit({x, y});
        if (cell.type == CellType::Rails && cell.extraProperty != ExtraProperty::Normal) {
          fixedRails |= Bit({x, y});
        }
        if (cell.type == CellType::Rails && cell.HasGoldBar()) golds.push_back(Bit({x, y}));
        if (cell.type == CellType::Rails && cell.IsMine()) mines |= Bit({x, y});
      }
    }
    start = board.OnBoard(board.Start()) ? Bit(board.Start()) : 0;
    finish = board.OnBoard(board.Finish()) ? Bit(board.Finish()) : 0;
  }

  uint64_t Bit(GridPos p) const { return uint64_t{1} << (p.y * stride + p.x); }
  int32_t IndexOf(GridPos p) const { return p.y * stride + p.x; }
  GridPos SlotOf(int32_t index) const { return {index % stride, index / stride}; }

  uint64_t Shift(uint64_t b, int32_t direction) const {
    switch (direction) {
      case 0:
        return (b << 1) & valid;
      case 1:
        return (b >> 1) & valid;
      case 2:
        return (b << stride) & valid;
      default:
        return (b >> stride) & valid;
    }
  }
  uint64_t Spread(uint64_t b) const {
    return ((b << 1) | (b >> 1) | (b << stride) | (b >> stride)) & valid;
  }
  // A route may also dive into one mouth and come up at the other.
  uint64_t RouteSpread(uint64_t b) const {
    uint64_t n = Spread(b);
    if (b & mines) n |= mines;
    return n;
  }

  int32_t width, height, stride;
  uint64_t valid = 0, sliding = 0, fixedRails = 0, mines = 0, start = 0, finish = 0;
  std::vector<uint64_t> golds;
};

// Fewest moves any final route could still cost: each of its slots needs a rail tile of its
// own, and a tile travels at least its distance over sliding slots to get there. The route is
// relaxed to a chain of shortest ways through the gold bars in some order.
class RouteBound {
 public:
  explicit RouteBound(const Geometry& g) : g_(g) {
    targets_ = g_.golds;
    targets_.push_back(g_.start);
  }

  int32_t operator()(uint64_t rails) {
    layers_[0] = rails | g_.fixedRails;
    uint64_t reach = rails;
    uint64_t frontier = rails;
    maxWeight_ = 0;
    while (maxWeight_ + 1 < kLayers) {
      frontier = g_.Spread(frontier) & g_.sliding & ~reach;
      if (!frontier) break;
      layers_[++maxWeight_] = frontier;
      reach |= frontier;
    }
    const size_t golds = g_.golds.size();
    if (golds == 0) return Distances(g_.finish, {g_.start})[0];
    std::array<std::array<int32_t, kMaxGold + 1>, kMaxGold + 1> from{};
    const auto first = Distances(g_.finish, targets_);
    for (size_t i = 0; i < golds; ++i) {
      const auto d = Distances(g_.golds[i], targets_);
      for (size_t j = 0; j <= golds; ++j) from[i][j] = d[j];
    }
    std::array<size_t, kMaxGold> order{};
    for (size_t i = 0; i < golds; ++i) order[i] = i;
    int32_t best = kInfinite;
    do {
      int32_t cost = first[order[0]];
      for (size_t i = 1; i < golds && cost < kInfinite; ++i) cost += from[order[i - 1]][order[i]];
      if (cost < kInfinite) cost += from[order[golds - 1]][golds];
      best = std::min(best, cost);
    } while (std::next_permutation(order.begin(), order.begin() + static_cast<ptrdiff_t>(golds)));
    return std::min(best, kInfinite);
  }

 private:
  static constexpr int32_t kLayers = 64;

  // Cheapest way from `source` to each target, counting the weight of every slot on it, both
  // ends included. Grows the set of slots within cost c, one c at a time.
  std::array<int32_t, kMaxGold + 1> Distances(uint64_t source,
                                              const std::vector<uint64_t>& targets) {
    std::array<int32_t, kMaxGold + 1> result;
    result.fill(kInfinite);
    size_t left = targets.size();
    int32_t lastGrowth = 0;
    uint64_t previous = 0;
    for (int32_t c = 0; c < kInfinite && left > 0; ++c) {
      uint64_t within = previous;
      if (c <= maxWeight_ && (layers_[c] & source)) within |= source;
      for (int32_t k = 1; k <= std::min(c, maxWeight_); ++k) within |= spread_[c - k] & layers_[k];
      for (;;) {
        const uint64_t more = g_.RouteSpread(within) & layers_[0] & ~within;
        if (!more) break;
        within |= more;
      }
      spread_[c] = g_.RouteSpread(within);
      if (within != previous) lastGrowth = c;
      for (size_t t = 0; t < targets.size(); ++t) {
        if (result[t] == kInfinite && (within & targets[t])) {
          result[t] = c;
          --left;
        }
      }
      // Nothing joins any more once the heaviest slot's weight has passed without growth.
      if (c - lastGrowth > maxWeight_ + 1) break;
      previous = within;
    }
    return result;
  }

  const Geometry& g_;
  std::vector<uint64_t> targets_;  // the gold bars, then the start
  std::array<uint64_t, kLayers> layers_{};
  int32_t maxWeight_ = 0;
  std::array<uint64_t, kInfinite> spread_{};
};

struct Node {
  uint64_t rails;   // sliding slots holding rail tiles
  uint32_t parent;  // index of the node this one was reached from
  uint16_t g;       // moves made
  uint8_t empty;    // bit index of the empty slot
  uint8_t h;        // the bound on moves still needed
};

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t StateHash(uint64_t rails, uint8_t empty) {
  return Mix(rails ^ (uint64_t{empty} * 0xD6E8FEB86659FD93ull));
}

// Open addressing over node indices. Each slot keeps the high half of the state's hash beside
// the index, so a probe only reads the node (a second cache miss) when the state likely matches.
class StateTable {
 public:
  explicit StateTable(const std::vector<Node>& nodes) : nodes_(nodes) { slots_.assign(1024, 0); }

  // The index of the node with this state, or the slot to fill as a negative number.
  int64_t Find(uint64_t rails, uint8_t empty) const {
    return Find(rails, empty, StateHash(rails, empty));
  }
  int64_t Find(uint64_t rails, uint8_t empty, uint64_t hash) const {
    const uint64_t tag = hash >> 32;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const uint64_t slot = slots_[i];
      if (slot == 0) return -static_cast<int64_t>(i) - 1;
      if ((slot >> 32) != tag) continue;
      const uint32_t at = static_cast<uint32_t>(slot) - 1;
      const Node& n = nodes_[at];
      if (n.rails == rails && n.empty == empty) return at;
    }
  }
  // The slot a lookup starts from, fetched ahead while other work goes on.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }
  // Once that slot is in: the node it names, when it looks like the state.
  void PrefetchNode(uint64_t hash) const {
    const uint64_t slot = slots_[hash & (slots_.size() - 1)];
    if (slot != 0 && (slot >> 32) == (hash >> 32)) {
      __builtin_prefetch(&nodes_[static_cast<uint32_t>(slot) - 1]);
    }
  }
  void Insert(int64_t slot, uint32_t index) {
    const Node& n = nodes_[index];
    slots_[static_cast<size_t>(-slot - 1)] = Slot(StateHash(n.rails, n.empty), index);
    if (2 * (++used_) > slots_.size()) Grow();
  }
  size_t Bytes() const { return slots_.size() * sizeof(uint64_t); }

 private:
  static uint64_t Slot(uint64_t hash, uint32_t index) {
    return (hash & 0xFFFFFFFF00000000ull) | (uint64_t{index} + 1);
  }
  void Grow() {
    std::vector<uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const uint64_t slot : old) {
      if (slot == 0) continue;
      const uint32_t at = static_cast<uint32_t>(slot) - 1;
      const Node& n = nodes_[at];
      const uint64_t hash = StateHash(n.rails, n.empty);
      size_t i = hash & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = Slot(hash, at);
    }
  }

  const std::vector<Node>& nodes_;
  std::vector<uint64_t> slots_;
  size_t used_ = 0;
};

// The bound hangs on the rail tiles alone, and several states share them (the empty slot
// elsewhere), so each is worked out about once. A fixed size of cache keeps the memory flat; a
// clash only costs working a bound out again.
class BoundCache {
 public:
  explicit BoundCache(RouteBound& bound) : bound_(bound), entries_(kSize) {}

  void Prefetch(uint64_t rails) const { __builtin_prefetch(&entries_[Mix(rails) & (kSize - 1)]); }
  int32_t operator()(uint64_t rails) {
    Entry& e = entries_[Mix(rails) & (kSize - 1)];
    if (e.bound >= 0 && e.rails == rails) return e.bound;
    e.rails = rails;
    e.bound = bound_(rails);
    return e.bound;
  }
  size_t Bytes() const { return entries_.size() * sizeof(Entry); }

 private:
  static constexpr size_t kSize = size_t{1} << 17;
  struct Entry {
    uint64_t rails = 0;
    int32_t bound = -1;
  };
  RouteBound& bound_;
  std::vector<Entry> entries_;
};

// The states still to expand, by f = g + h, last in first out, and then by a rank: the lowest
// rank of the f being worked on comes first. Ranked by h, the states nearest a solution go
// first, so the last f is mostly walked straight down to the goal instead of expanded whole.
class OpenList {
 public:
  void Push(uint32_t index, int32_t f, int32_t rank) {
    const auto fi = static_cast<size_t>(f);
    if (fi >= buckets_.size()) {
      buckets_.resize(fi + 1);
      counts_.resize(fi + 1, 0);
    }
    auto& byH = buckets_[fi];
    const auto hi = static_cast<size_t>(rank);
    if (hi >= byH.size()) byH.resize(hi + 1);
    byH[hi].push_back(index);
    ++counts_[fi];
    // The bound is not consistent, so a cheaper way may land below the bucket being worked on.
    cursor_ = std::min(cursor_, fi);
  }
  // The lowest f holding a state, or none once every bucket is empty.
  std::optional<int32_t> LowestF() {
    while (cursor_ < buckets_.size() && counts_[cursor_] == 0) ++cursor_;
    if (cursor_ >= buckets_.size()) return std::nullopt;
    return static_cast<int32_t>(cursor_);
  }
  // Takes a state of the lowest f; LowestF() must have found one.
  uint32_t Pop() {
    auto& byH = buckets_[cursor_];
    size_t h = 0;
    while (byH[h].empty()) ++h;
    const uint32_t index = byH[h].back();
    byH[h].pop_back();
    --counts_[cursor_];
    return index;
  }
  size_t Bytes() const {
    size_t bytes = counts_.capacity() * sizeof(size_t);
    for (const auto& byH : buckets_) {
      for (const auto& list : byH) bytes += list.capacity() * sizeof(uint32_t);
    }
    return bytes;
  }

 private:
  std::vector<std::vector<std::vector<uint32_t>>> buckets_;
  std::vector<size_t> counts_;
  size_t cursor_ = 0;  // no state lies below it
};

// Everything a search holds between slices.
class Search {
 public:
  Search(const BoardModel& start, SolveLimits limits)
      : start_(start), scratch_(start), g_(start), limits_(limits) {
    if (limits_.maxStates < 1) limits_.maxStates = 1;
    Begin();
  }

  bool Step(int64_t budget) {
    for (int64_t taken = 0; !done_ && taken < budget; ++taken) Advance();
    return done_;
  }
  bool Done() const { return done_; }
  const SolveResult& Result() const { return result_; }

 private:
  // Settles the boards no search is needed for, and seeds the open list with the start.
  void Begin() {
    if (Solved(search_, start_, limits_)) {
      result_.status = SolveStatus::Solved;
      result_.optimum = 0;
      result_.statesExplored = 1;
      return End();
    }
    const auto empty = start_.EmptyCellPosition();
    if (!empty) return Refuse("the board has no empty slot, so no tile can slide");
    if (start_.At(*empty).extraProperty != ExtraProperty::Normal) {
      return Refuse("the empty tile carries a gold bar or a mine");
    }
    if (!g_.Fits())
      return Refuse("the solver takes boards with (width + 1) x height up to 64 slots");
    g_.Classify(start_);
    if (g_.golds.size() > static_cast<size_t>(kMaxGold)) {
      return Refuse("more than " + std::to_string(kMaxGold) + " gold bars");
    }
    route_.emplace(g_);
    bound_.emplace(*route_);

    uint64_t rails = 0;
    for (uint64_t b = g_.sliding; b; b &= b - 1) {
      const int32_t i = std::countr_zero(b);
      if (start_.At(g_.SlotOf(i)).type == CellType::Rails) rails |= uint64_t{1} << i;
    }
    const int32_t h = (*bound_)(rails);
    result_.startBound = h;
    if (h >= kInfinite) {
      result_.status = SolveStatus::Unsolvable;
      result_.statesExplored = 1;
      result_.message =
          "no arrangement can lay a route from the finish to the start through every gold bar";
      return End();
    }
    const auto emptyIndex = static_cast<uint8_t>(g_.IndexOf(*empty));
    nodes_.push_back({rails, 0, 0, emptyIndex, static_cast<uint8_t>(h)});
    table_.Insert(table_.Find(rails, emptyIndex), 0);
    open_.Push(0, h, Rank(h));
  }

  void Refuse(std::string message) {
    result_.status = SolveStatus::Unsupported;
    result_.message = std::move(message);
    End();
  }
  void End() {
    result_.statesExplored = std::max<int64_t>(result_.statesExplored, nodes_.size());
    size_t bytes = nodes_.capacity() * sizeof(Node) + table_.Bytes() + open_.Bytes();
    if (bound_) bytes += bound_->Bytes();
    result_.bytes = static_cast<int64_t>(bytes);
    done_ = true;
  }

  // Takes one state off the open list: a stale copy is dropped, a goal ends the search, any
  // other is expanded.
  void Advance() {
    const std::optional<int32_t> f = open_.LowestF();
    if (!f) {
      result_.status = SolveStatus::Unsolvable;
      result_.message = "no arrangement the tiles can reach completes the route (" +
                        std::to_string(nodes_.size()) + " tried)";
      return End();
    }
    if (limits_.maxMoves >= 0 && *f > limits_.maxMoves) {
      result_.status = SolveStatus::Unsolvable;
      result_.message = "no arrangement within " + std::to_string(limits_.maxMoves) +
                        " moves completes the route";
      return End();
    }
    const uint32_t index = open_.Pop();
    const Node node = nodes_[index];
    if (node.g + node.h != *f) return;  // reached more cheaply since
    if (node.h == 0 && Solved(search_, Decode(node, scratch_), limits_)) {
      Finish(index);
      return End();
    }
    ++result_.statesExpanded;
    if (!Expand(index)) {
      result_.status = SolveStatus::Unknown;
      result_.message = "unknown: the budget of " + std::to_string(limits_.maxStates) +
                        " arrangements ran out with no solution under " + std::to_string(*f) +
                        " moves";
      End();
    }
  }

  int32_t Rank(int32_t h) const { return limits_.nearestFirst ? h : 0; }

  static bool Solved(RouteSearch& search, const BoardModel& board, SolveLimits limits) {
    return search.IsLevelComplete(board) && !(limits.aroundTunnel && search.minesPassed);
  }

  // Walks the empty slot over plain tiles, nearest first, and slides every rail tile it meets.
  // The successors are gathered first so the table slots they need are all being fetched
  // before the first is looked at: the lookups are what the search waits on.
  bool Expand(uint32_t index) {
    const Node node = nodes_[index];
    const uint64_t plain = g_.sliding & ~node.rails;
    uint64_t layer = uint64_t{1} << node.empty;
    uint64_t seen = layer;
    size_t count = 0;
    for (int32_t walk = 0; layer; ++walk) {
      if (node.g + walk + 1 >= kMaxCost) break;
      for (int32_t d = 0; d < 4; ++d) {
        for (uint64_t hits = g_.Shift(layer, d) & node.rails; hits; hits &= hits - 1) {
          const uint64_t n = hits & -hits;
          // The tile at n slides back against d into the walked-to slot.
          const uint64_t rails = node.rails ^ n ^ g_.Shift(n, d ^ 1);
          const auto empty = static_cast<uint8_t>(std::countr_zero(n));
          const uint64_t hash = StateHash(rails, empty);
          table_.Prefetch(hash);
          bound_->Prefetch(rails);
          children_[count++] = {rails, hash, empty, static_cast<int16_t>(walk + 1)};
        }
      }
      layer = g_.Spread(layer) & plain & ~seen;
      seen |= layer;
    }
    for (size_t c = 0; c < count; ++c) table_.PrefetchNode(children_[c].hash);
    for (size_t c = 0; c < count; ++c) {
      const Child& child = children_[c];
      const int32_t g = node.g + child.steps;
      // What the parent still needed, less this step, still holds for the child.
      const int32_t inherited = node.h - child.steps;
      const int64_t found = table_.Find(child.rails, child.empty, child.hash);
      if (found >= 0) {
        Node& old = nodes_[static_cast<size_t>(found)];
        if (g < old.g) {
          old.g = static_cast<uint16_t>(g);
          old.h = static_cast<uint8_t>(std::max<int32_t>(old.h, inherited));
          old.parent = index;
          open_.Push(static_cast<uint32_t>(found), g + old.h, Rank(old.h));
        }
        continue;
      }
      const int32_t bound = (*bound_)(child.rails);
      if (bound >= kInfinite) continue;
      const int32_t h = std::max(bound, inherited);
      if (static_cast<int64_t>(nodes_.size()) >= limits_.maxStates) return false;
      const auto at = static_cast<uint32_t>(nodes_.size());
      nodes_.push_back(
          {child.rails, index, static_cast<uint16_t>(g), child.empty, static_cast<uint8_t>(h)});
      table_.Insert(found, at);
      open_.Push(at, g + h, Rank(h));
    }
    return true;
  }

  const BoardModel& Decode(const Node& node, BoardModel& board) const {
    // The empty tile first, so overwriting the old empty slot never has to look for it.
    board.SetCell(g_.SlotOf(node.empty), Cell{CellType::Empty, ExtraProperty::Normal});
    for (uint64_t b = g_.sliding; b; b &= b - 1) {
      const int32_t i = std::countr_zero(b);
      if (i == node.empty) continue;
      const bool rail = (node.rails >> i) & 1u;
      board.SetCell(g_.SlotOf(i),
                    Cell{rail ? CellType::Rails : CellType::Movable, ExtraProperty::Normal});
    }
    return board;
  }

  // The moves of one step: the empty slot's shortest walk over plain tiles, then the slide.
  void AppendStep(const Node& from, const Node& to, std::vector<GridPos>& moves) const {
    const uint64_t plain = g_.sliding & ~from.rails;
    const int32_t target = std::countr_zero(to.rails & ~from.rails);
    std::array<int8_t, 64> cameFrom;
    cameFrom.fill(-1);
    std::vector<int32_t> queue{from.empty};
    cameFrom[from.empty] = 4;
    for (size_t q = 0; q < queue.size() && cameFrom[target] < 0; ++q) {
      const uint64_t at = uint64_t{1} << queue[q];
      for (int32_t d = 0; d < 4; ++d) {
        const uint64_t next = g_.Shift(at, d) & plain;
        if (!next || cameFrom[std::countr_zero(next)] >= 0) continue;
        cameFrom[std::countr_zero(next)] = static_cast<int8_t>(d);
        queue.push_back(std::countr_zero(next));
      }
    }
    std::vector<GridPos> walk;
    for (int32_t at = target; cameFrom[at] != 4;) {
      const int32_t d = cameFrom[at];
      // The empty slot stepped d, so the tile it swapped with travelled the other way.
      walk.push_back(kDirections[d ^ 1]);
      at = std::countr_zero(g_.Shift(uint64_t{1} << at, d ^ 1));
    }
    moves.insert(moves.end(), walk.rbegin(), walk.rend());
    const GridPos p = g_.SlotOf(target);
    const GridPos n = g_.SlotOf(to.empty);
    moves.push_back(p - n);
  }

  void Finish(uint32_t goal) {
    SolveResult& result = result_;
    std::vector<uint32_t> chain;
    for (uint32_t at = goal; at != 0; at = nodes_[at].parent) chain.push_back(at);
    chain.push_back(0);
    std::reverse(chain.begin(), chain.end());
    for (size_t i = 1; i < chain.size(); ++i)
      AppendStep(nodes_[chain[i - 1]], nodes_[chain[i]], result.moves);
    result.railSlides = static_cast<int32_t>(chain.size()) - 1;
    result.statesExplored = static_cast<int64_t>(nodes_.size());
    // The board model and the route search have the last word on the sequence.
    BoardModel board = start_;
    RouteSearch search;
    bool early = false;
    for (size_t i = 0; i < result.moves.size(); ++i) {
      if (!Move(board, result.moves[i])) {
        result.status = SolveStatus::Unknown;
        result.message =
            "internal error: move " + std::to_string(i + 1) + " of the solution is refused";
        result.moves.clear();
        return;
      }
      if (i + 1 < result.moves.size() && Solved(search, board, limits_)) early = true;
    }
    if (early || !Solved(search, board, limits_) || result.moves.size() != nodes_[goal].g) {
      result.status = SolveStatus::Unknown;
      result.message = "internal error: the solution does not replay as found";
      result.moves.clear();
      return;
    }
    result.status = SolveStatus::Solved;
    result.optimum = static_cast<int32_t>(result.moves.size());
  }

  const BoardModel start_;
  BoardModel scratch_;  // a state decoded for the end test
  Geometry g_;
  SolveLimits limits_;
  RouteSearch search_;
  std::optional<RouteBound> route_;
  std::optional<BoundCache> bound_;
  std::vector<Node> nodes_;
  StateTable table_{nodes_};
  OpenList open_;
  // One expansion's successors: each is a rail tile beside a slot the empty one walks to, and a
  // slot has four sides, so there are at most four per slot.
  struct Child {
    uint64_t rails;
    uint64_t hash;
    uint8_t empty;
    int16_t steps;  // the walk and the slide
  };
  std::array<Child, 4 * 64> children_{};
  SolveResult result_;
  bool done_ = false;
};

}  // namespace

SolveResult Solve(const BoardModel& start, SolveLimits limits) {
  Search search(start, limits);
  search.Step(std::numeric_limits<int64_t>::max());
  return search.Result();
}

}  // namespace railslide::previous
