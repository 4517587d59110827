// The level solver.
#include "board/solver.h"

#include <algorithm>
#include <array>
#include <bit>

#include "board/route_search.h"

namespace railslide {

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
  explicit RouteBound(const Geometry& g) : g_(g) {}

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
    std::vector<uint64_t> targets = g_.golds;
    targets.push_back(g_.start);
    std::array<std::array<int32_t, kMaxGold + 1>, kMaxGold + 1> from{};
    const auto first = Distances(g_.finish, targets);
    for (size_t i = 0; i < golds; ++i) {
      const auto d = Distances(g_.golds[i], targets);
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

// Open addressing over node indices, so a state costs one 32-bit slot beside its node.
class StateTable {
 public:
  explicit StateTable(const std::vector<Node>& nodes) : nodes_(nodes) { slots_.assign(1024, 0); }

  // The index of the node with this state, or the slot to fill as a negative number.
  int64_t Find(uint64_t rails, uint8_t empty) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Mix(rails ^ (uint64_t{empty} * 0xD6E8FEB86659FD93ull)) & mask;;
         i = (i + 1) & mask) {
      const uint32_t at = slots_[i];
      if (at == 0) return -static_cast<int64_t>(i) - 1;
      const Node& n = nodes_[at - 1];
      if (n.rails == rails && n.empty == empty) return at - 1;
    }
  }
  void Insert(int64_t slot, uint32_t index) {
    slots_[static_cast<size_t>(-slot - 1)] = index + 1;
    if (2 * (++used_) > slots_.size()) Grow();
  }
  size_t Bytes() const { return slots_.size() * sizeof(uint32_t); }

 private:
  void Grow() {
    std::vector<uint32_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const uint32_t at : old) {
      if (at == 0) continue;
      const Node& n = nodes_[at - 1];
      size_t i = Mix(n.rails ^ (uint64_t{n.empty} * 0xD6E8FEB86659FD93ull)) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = at;
    }
  }

  const std::vector<Node>& nodes_;
  std::vector<uint32_t> slots_;
  size_t used_ = 0;
};

class Search {
 public:
  Search(const BoardModel& start, const Geometry& g) : start_(start), g_(g), bound_(g) {}

  SolveResult Run(SolveLimits limits) {
    limits_ = limits;
    SolveResult result = Explore(limits);
    size_t bytes = nodes_.capacity() * sizeof(Node) + table_.Bytes();
    for (const auto& bucket : open_) bytes += bucket.capacity() * sizeof(uint32_t);
    result.bytes = static_cast<int64_t>(bytes);
    return result;
  }

 private:
  SolveResult Explore(SolveLimits limits) {
    SolveResult result;
    const int32_t empty = g_.IndexOf(*start_.EmptyCellPosition());
    uint64_t rails = 0;
    for (uint64_t b = g_.sliding; b; b &= b - 1) {
      const int32_t i = std::countr_zero(b);
      if (start_.At(g_.SlotOf(i)).type == CellType::Rails) rails |= uint64_t{1} << i;
    }
    const int32_t h = bound_(rails);
    if (h >= kInfinite) {
      result.status = SolveStatus::Unsolvable;
      result.statesExplored = 1;
      result.message =
          "no arrangement can lay a route from the finish to the start through every gold bar";
      return result;
    }
    nodes_.push_back({rails, 0, 0, static_cast<uint8_t>(empty), static_cast<uint8_t>(h)});
    table_.Insert(table_.Find(rails, static_cast<uint8_t>(empty)), 0);
    Push(0, h);

    RouteSearch search;
    BoardModel scratch = start_;
    for (cursor_ = 0; cursor_ < open_.size();) {
      const size_t f = cursor_;
      if (open_[f].empty()) {
        ++cursor_;
        continue;
      }
      if (limits.maxMoves >= 0 && static_cast<int32_t>(f) > limits.maxMoves) {
        result.status = SolveStatus::Unsolvable;
        result.statesExplored = static_cast<int64_t>(nodes_.size());
        result.message = "no arrangement within " + std::to_string(limits.maxMoves) +
                         " moves completes the route";
        return result;
      }
      {
        const uint32_t index = open_[f].back();
        open_[f].pop_back();
        const Node node = nodes_[index];
        if (node.g + node.h != static_cast<int32_t>(f)) continue;  // reached more cheaply since
        if (node.h == 0 && Solved(search, Decode(node, scratch), limits)) {
          return Finish(index, result);
        }
        ++result.statesExpanded;
        if (!Expand(index, limits)) {
          result.status = SolveStatus::Unknown;
          result.statesExplored = static_cast<int64_t>(nodes_.size());
          result.message = "unknown: the budget of " + std::to_string(limits.maxStates) +
                           " arrangements ran out with no solution under " + std::to_string(f) +
                           " moves";
          return result;
        }
      }
    }
    result.status = SolveStatus::Unsolvable;
    result.statesExplored = static_cast<int64_t>(nodes_.size());
    result.message = "no arrangement the tiles can reach completes the route (" +
                     std::to_string(result.statesExplored) + " tried)";
    return result;
  }

  static bool Solved(RouteSearch& search, const BoardModel& board, SolveLimits limits) {
    return search.IsLevelComplete(board) && !(limits.aroundTunnel && search.minesPassed);
  }

  void Push(uint32_t index, int32_t f) {
    if (static_cast<size_t>(f) >= open_.size()) open_.resize(static_cast<size_t>(f) + 1);
    open_[static_cast<size_t>(f)].push_back(index);
    // The bound is not consistent, so a cheaper way may land below the bucket being worked on.
    cursor_ = std::min(cursor_, static_cast<size_t>(f));
  }

  // Walks the empty slot over plain tiles, nearest first, and slides every rail tile it meets.
  bool Expand(uint32_t index, SolveLimits limits) {
    const Node node = nodes_[index];
    const uint64_t plain = g_.sliding & ~node.rails;
    uint64_t layer = uint64_t{1} << node.empty;
    uint64_t seen = layer;
    for (int32_t walk = 0; layer; ++walk) {
      for (int32_t d = 0; d < 4; ++d) {
        for (uint64_t hits = g_.Shift(layer, d) & node.rails; hits; hits &= hits - 1) {
          const uint64_t n = hits & -hits;
          // The tile at n slides back against d into the walked-to slot.
          const uint64_t p = g_.Shift(n, d ^ 1);
          const uint64_t rails = node.rails ^ n ^ p;
          const auto empty = static_cast<uint8_t>(std::countr_zero(n));
          const int32_t g = node.g + walk + 1;
          if (g >= kMaxCost) continue;
          // What the parent still needed, less this step, still holds for the child.
          const int32_t inherited = node.h - (walk + 1);
          const int64_t found = table_.Find(rails, empty);
          if (found >= 0) {
            Node& old = nodes_[static_cast<size_t>(found)];
            if (g < old.g) {
              old.g = static_cast<uint16_t>(g);
              old.h = static_cast<uint8_t>(std::max<int32_t>(old.h, inherited));
              old.parent = index;
              Push(static_cast<uint32_t>(found), g + old.h);
            }
            continue;
          }
          const int32_t bound = bound_(rails);
          if (bound >= kInfinite) continue;
          const int32_t h = std::max(bound, inherited);
          if (static_cast<int64_t>(nodes_.size()) >= limits.maxStates) return false;
          const auto at = static_cast<uint32_t>(nodes_.size());
          nodes_.push_back(
              {rails, index, static_cast<uint16_t>(g), empty, static_cast<uint8_t>(h)});
          table_.Insert(found, at);
          Push(at, g + h);
        }
      }
      layer = g_.Spread(layer) & plain & ~seen;
      seen |= layer;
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

  SolveResult& Finish(uint32_t goal, SolveResult& result) const {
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
        return result;
      }
      if (i + 1 < result.moves.size() && Solved(search, board, limits_)) early = true;
    }
    if (early || !Solved(search, board, limits_) || result.moves.size() != nodes_[goal].g) {
      result.status = SolveStatus::Unknown;
      result.message = "internal error: the solution does not replay as found";
      result.moves.clear();
      return result;
    }
    result.status = SolveStatus::Solved;
    result.optimum = static_cast<int32_t>(result.moves.size());
    return result;
  }

  const BoardModel& start_;
  const Geometry& g_;
  RouteBound bound_;
  std::vector<Node> nodes_;
  StateTable table_{nodes_};
  std::vector<std::vector<uint32_t>> open_;
  size_t cursor_ = 0;  // the lowest bucket that may hold a state
  SolveLimits limits_;
};

}  // namespace

char MoveLetter(GridPos direction) {
  if (direction == GridPos{1, 0}) return 'R';
  if (direction == GridPos{-1, 0}) return 'L';
  if (direction == GridPos{0, 1}) return 'U';
  if (direction == GridPos{0, -1}) return 'D';
  return '?';
}

std::optional<GridPos> DirectionFromLetter(char letter) {
  switch (letter) {
    case 'R':
      return GridPos{1, 0};
    case 'L':
      return GridPos{-1, 0};
    case 'U':
      return GridPos{0, 1};
    case 'D':
      return GridPos{0, -1};
    default:
      return std::nullopt;
  }
}

SolveResult Solve(const BoardModel& start, SolveLimits limits) {
  SolveResult result;
  RouteSearch search;
  if (search.IsLevelComplete(start) && !(limits.aroundTunnel && search.minesPassed)) {
    result.status = SolveStatus::Solved;
    result.optimum = 0;
    result.statesExplored = 1;
    return result;
  }
  const auto empty = start.EmptyCellPosition();
  if (!empty) {
    result.status = SolveStatus::Unsupported;
    result.message = "the board has no empty slot, so no tile can slide";
    return result;
  }
  if (start.At(*empty).extraProperty != ExtraProperty::Normal) {
    result.status = SolveStatus::Unsupported;
    result.message = "the empty tile carries a gold bar or a mine";
    return result;
  }
  Geometry geometry(start);
  if (!geometry.Fits()) {
    result.status = SolveStatus::Unsupported;
    result.message = "the solver takes boards with (width + 1) x height up to 64 slots";
    return result;
  }
  geometry.Classify(start);
  if (geometry.golds.size() > static_cast<size_t>(kMaxGold)) {
    result.status = SolveStatus::Unsupported;
    result.message = "more than " + std::to_string(kMaxGold) + " gold bars";
    return result;
  }
  if (limits.maxStates < 1) limits.maxStates = 1;
  Search run(start, geometry);
  return run.Run(limits);
}

}  // namespace railslide
