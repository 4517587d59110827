// The level solver.
#include "board/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "board/route_search.h"

namespace railslide {

using engine::GridPos;

namespace {

constexpr GridPos kDirections[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Boards past 64 slots need more than 64 bits a state; the narrow states stay for the boards
// that fit them, as they take less memory and every operation on them is one instruction.
__extension__ typedef unsigned __int128 Wide;

int32_t Lowest(uint64_t b) {
  return std::countr_zero(b);
}
int32_t Lowest(Wide b) {
  const auto low = static_cast<uint64_t>(b);
  return low ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(b >> 64));
}

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A state's bits as one word for hashing; narrow states hash as they always have.
uint64_t Fold(uint64_t b) {
  return b;
}
uint64_t Fold(Wide b) {
  return static_cast<uint64_t>(b) ^ Mix(static_cast<uint64_t>(b >> 64));
}
constexpr int32_t kInfinite = 255;  // no route can ever be laid
constexpr int32_t kMaxCost = 1000;  // g and f stay below this
constexpr uint8_t kDropped = 255;   // a stored bound no state has: another state covers this one
constexpr int32_t kMaxGold = 6;     // the bound tries every order of the gold bars
constexpr int32_t kMaxSlots = 128;  // width x height: 11 x 11 fits, 12 x 11 does not

// Slots as bits, row by row. A shift by one across a row's end would wrap a tile onto the next
// row: where a spare bit after each row fits, it takes the wrapped tile, and the shifts stay one
// mask; else the shifts mask off the column they would land in, so 8 x 8 fits one word.
template <typename Bits, bool Padded>
class Geometry {
 public:
  static constexpr int32_t kSlots = 8 * sizeof(Bits);

  explicit Geometry(const BoardModel& board)
      : width(board.Size().x), height(board.Size().y), stride(width + (Padded ? 1 : 0)) {}

  bool Fits() const { return width >= 1 && height >= 1 && stride * height <= kSlots; }

  void Classify(const BoardModel& board) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        valid |= Bit({x, y});
        if (x > 0) notFirstColumn |= Bit({x, y});
        if (x + 1 < width) notLastColumn |= Bit({x, y});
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

  Bits Bit(GridPos p) const { return Bits{1} << (p.y * stride + p.x); }
  int32_t IndexOf(GridPos p) const { return p.y * stride + p.x; }
  GridPos SlotOf(int32_t index) const { return {index % stride, index / stride}; }

  Bits Shift(Bits b, int32_t direction) const {
    switch (direction) {
      case 0:
        return (b << 1) & (Padded ? valid : notFirstColumn);
      case 1:
        return (b >> 1) & (Padded ? valid : notLastColumn);
      case 2:
        return (b << stride) & valid;
      default:
        return (b >> stride) & valid;
    }
  }
  Bits Spread(Bits b) const {
    if constexpr (Padded) return ((b << 1) | (b >> 1) | (b << stride) | (b >> stride)) & valid;
    return ((b << 1) & notFirstColumn) | ((b >> 1) & notLastColumn) |
           (((b << stride) | (b >> stride)) & valid);
  }
  // A route may also dive into one mouth and come up at the other.
  Bits RouteSpread(Bits b) const {
    Bits n = Spread(b);
    if (b & mines) n |= mines;
    return n;
  }

  int32_t width, height, stride;
  Bits valid = 0, notFirstColumn = 0, notLastColumn = 0;
  Bits sliding = 0, fixedRails = 0, mines = 0, start = 0, finish = 0;
  std::vector<Bits> golds;
};

// Fewest moves any final route could still cost: each of its slots needs a rail tile of its
// own, and a tile travels at least its distance over sliding slots to get there. The route is
// relaxed to a chain of shortest ways through the gold bars in some order.
template <typename Bits, bool Padded>
class RouteBound {
 public:
  RouteBound(const Geometry<Bits, Padded>& g, bool countPlain) : g_(g), countPlain_(countPlain) {
    targets_ = g_.golds;
    targets_.push_back(g_.start);
  }

  int32_t operator()(Bits rails) {
    layers_[0] = rails | g_.fixedRails;
    Bits reach = rails;
    Bits frontier = rails;
    maxWeight_ = 0;
    while (maxWeight_ + 1 < kLayers) {
      frontier = g_.Spread(frontier) & g_.sliding & ~reach;
      if (!frontier) break;
      layers_[++maxWeight_] = frontier;
      reach |= frontier;
    }
    // A slot of the route that holds a plain tile also costs the move that takes that tile out,
    // which no rail tile's travel pays for; the one slot holding the empty tile needs none.
    if (countPlain_ && maxWeight_ + 1 < kLayers) {
      for (int32_t k = maxWeight_; k >= 1; --k) layers_[k + 1] = layers_[k];
      layers_[1] = 0;
      ++maxWeight_;
      const int32_t best = Cheapest();
      return best >= kInfinite ? kInfinite : std::max(best - 1, 0);
    }
    return Cheapest();
  }

 private:
  static constexpr int32_t kLayers = Geometry<Bits, Padded>::kSlots;

  int32_t Cheapest() {
    const size_t golds = g_.golds.size();
    if (golds == 0) return Distances(g_.finish, std::span(&g_.start, 1))[0];
    std::array<std::array<int32_t, kMaxGold + 1>, kMaxGold + 1> from{};
    const auto first = Distances(g_.finish, targets_);
    // A way costs the same both ways, so each gold bar only looks for the bars after it and the
    // start: the search from the last bar ends as soon as it meets the start.
    for (size_t i = 0; i < golds; ++i) {
      const auto d = Distances(g_.golds[i], std::span(targets_).subspan(i + 1));
      for (size_t j = i + 1; j <= golds; ++j) from[i][j] = d[j - i - 1];
      for (size_t j = i + 1; j < golds; ++j) from[j][i] = from[i][j];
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

  // Cheapest way from `source` to each target, counting the weight of every slot on it, both
  // ends included. Grows the set of slots within cost c, one c at a time.
  std::array<int32_t, kMaxGold + 1> Distances(Bits source, std::span<const Bits> targets) {
    std::array<int32_t, kMaxGold + 1> result;
    result.fill(kInfinite);
    size_t left = targets.size();
    int32_t lastGrowth = 0;
    Bits previous = 0;
    for (int32_t c = 0; c < kInfinite && left > 0; ++c) {
      Bits within = previous;
      if (c <= maxWeight_ && (layers_[c] & source)) within |= source;
      for (int32_t k = 1; k <= std::min(c, maxWeight_); ++k) within |= spread_[c - k] & layers_[k];
      for (;;) {
        const Bits more = g_.RouteSpread(within) & layers_[0] & ~within;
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

  const Geometry<Bits, Padded>& g_;
  bool countPlain_;
  std::vector<Bits> targets_;  // the gold bars, then the start
  std::array<Bits, kLayers> layers_{};
  int32_t maxWeight_ = 0;
  std::array<Bits, kInfinite> spread_{};
};

// Fewest moves the empty tile needs to take every plain tile off some final route: it must step
// into each such slot, the farthest at least its distance away, and step out again as a rail tile
// comes in. The route is relaxed to the finish, the gold bars and the start lying in one piece.
template <typename Bits, bool Padded>
class EmptyReach {
 public:
  explicit EmptyReach(const Geometry<Bits, Padded>& g) : g_(g) {
    targets_ = g_.finish | g_.start;
    for (const Bits gold : g_.golds) targets_ |= gold;
  }

  int32_t operator()(Bits rails, int32_t empty) const {
    const Bits laid = rails | g_.fixedRails;
    if (Joined(laid)) return 0;
    Bits reached = Bits{1} << empty;
    for (int32_t r = 0;; ++r) {
      if (Joined(laid | reached)) return r + 1;
      const Bits next = g_.Spread(reached) & g_.sliding & ~reached;
      // A slot the empty tile never gets to keeps its tile for good.
      if (!next) return kInfinite;
      reached |= next;
    }
  }

 private:
  bool Joined(Bits allowed) const {
    if ((allowed & targets_) != targets_) return false;
    Bits piece = g_.finish;
    for (;;) {
      const Bits more = g_.RouteSpread(piece) & allowed & ~piece;
      if (!more) return (piece & targets_) == targets_;
      piece |= more;
    }
  }

  const Geometry<Bits, Padded>& g_;
  Bits targets_ = 0;
};

// Packed to four bytes: a state costs 20 bytes, not 24, and every state of a search is one.
template <typename Bits>
struct __attribute__((packed, aligned(4))) Node {
  Bits rails;        // sliding slots holding rail tiles
  uint32_t parent;   // index of the node this one was reached from
  uint32_t sibling;  // 1 + index of the next node with the same rail tiles, 0 after the last
  uint16_t g;        // moves made
  uint8_t empty;     // bit index of the empty slot
  uint8_t h;         // the bound on moves still needed; kDropped once another state covers it
};

// The nodes in chunks of fixed size: growing never moves the nodes already stored, so no slice
// of a sliced search waits on copying tens of megabytes, and at most one chunk stands spare.
template <typename Bits>
class NodeStore {
 public:
  size_t size() const { return size_; }
  Node<Bits>& operator[](size_t i) { return chunks_[i >> kShift][i & kMask]; }
  const Node<Bits>& operator[](size_t i) const { return chunks_[i >> kShift][i & kMask]; }
  void push_back(const Node<Bits>& node) {
    if ((size_ & kMask) == 0 && (size_ >> kShift) == chunks_.size()) {
      chunks_.push_back(std::make_unique<Node<Bits>[]>(kChunk));
    }
    (*this)[size_++] = node;
  }
  size_t Bytes() const {
    return chunks_.size() * kChunk * sizeof(Node<Bits>) +
           chunks_.capacity() * sizeof(std::unique_ptr<Node<Bits>[]>);
  }
  // What one more node would hold: a new chunk when this one is full.
  size_t BytesWithOneMore() const {
    const bool full = (size_ & kMask) == 0 && (size_ >> kShift) == chunks_.size();
    return Bytes() + (full ? kChunk * sizeof(Node<Bits>) : 0);
  }

 private:
  static constexpr size_t kShift = 15;
  static constexpr size_t kChunk = size_t{1} << kShift;
  static constexpr size_t kMask = kChunk - 1;
  std::vector<std::unique_ptr<Node<Bits>[]>> chunks_;
  size_t size_ = 0;
};

template <typename Bits>
uint64_t RailsHash(Bits rails) {
  return Mix(Fold(rails));
}
template <typename Bits>
uint64_t StateHash(Bits rails, uint8_t empty) {
  return Mix(Fold(rails) ^ (uint64_t{empty} * 0xD6E8FEB86659FD93ull));
}

// Open addressing over node indices. Keyed by layout, a slot names the first node with those
// rail tiles, and the nodes with the same rail tiles but the empty slot elsewhere follow it as
// siblings, so a state's look-up also finds the states it could walk to over plain tiles; keyed
// by state, each slot names one node, so a look-up for a new state reads no node at all. Each
// slot keeps the top 24 bits of the hash beside the index, so a probe only reads a node (a
// second cache miss) when the key likely matches, and the route bound, which hangs on the rail
// tiles alone.
template <typename Bits>
class StateTable {
 public:
  StateTable(const NodeStore<Bits>& nodes, bool byLayout, bool prepareAhead)
      : nodes_(nodes),
        byLayout_(byLayout),
        prepareAhead_(prepareAhead),
        slots_(Zeroed(kFirstSize)) {
    size_ = kFirstSize;
  }
  // The key of a state: its layout, or the state itself.
  uint64_t Hash(Bits rails, uint8_t empty) const {
    return byLayout_ ? RailsHash(rails) : StateHash(rails, empty);
  }

  // Where a key stands: the slot naming its first node, or none and the free slot to fill.
  struct Place {
    uint64_t* slot = nullptr;
    size_t free = 0;
    // The first node with the layout, or -1.
    int64_t First() const {
      return slot ? static_cast<int64_t>(static_cast<uint32_t>(*slot)) - 1 : -1;
    }
    // The layout's route bound; only where a slot was found.
    int32_t Route() const { return static_cast<int32_t>((*slot >> 32) & 0xFF); }
  };

  Place Find(Bits rails, uint8_t empty, uint64_t hash) {
    Place place = Probe(slots_.get(), size_, shift_, rails, empty, hash);
    if (place.slot || !old_) return place;
    // Not moved over yet, maybe: the old table keeps every slot until it is dropped, and a
    // slot changed there is moved over as it stands.
    const Place before = Probe(old_.get(), size_ / 2, shift_ + 1, rails, empty, hash);
    return before.slot ? before : place;
  }
  // The slot a lookup starts from, fetched ahead while other work goes on.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[Home(hash, shift_)]); }
  // Once that slot is in: the node it names, when it looks like the layout.
  void PrefetchNode(uint64_t hash) const {
    const uint64_t slot = slots_[Home(hash, shift_)];
    if (slot != 0 && (slot >> kTagShift) == (hash >> kTagShift)) {
      __builtin_prefetch(&nodes_[static_cast<uint32_t>(slot) - 1]);
    }
  }
  // Makes node `index` the first of its layout; the caller has linked the old first as its
  // sibling.
  void Insert(const Place& place, uint32_t index, uint64_t hash, int32_t route) {
    if (place.slot) {
      *place.slot = Slot(hash, route, index);
    } else {
      slots_[place.free] = Slot(hash, route, index);
      ++used_;
    }
    if (old_) {
      MoveOver(kMovedPerInsert);
    } else if (prepareAhead_ && 2 * used_ > size_) {
      PrepareNext(kZeroedPerInsert);
    }
    // Three quarters full: the tags keep long probes cheap, and the hint's memory stays small.
    if (4 * used_ > 3 * size_) Grow();
  }
  size_t Bytes() const {
    return (size_ + (old_ ? size_ / 2 : 0) + (next_ ? 2 * size_ : 0)) * sizeof(uint64_t);
  }
  // What one more layout would hold, with the growth, or the start of the next table, it may set
  // off.
  size_t BytesWithOneMore() const {
    if (4 * (used_ + 1) > 3 * size_) return 3 * size_ * sizeof(uint64_t);
    if (prepareAhead_ && !old_ && !next_ && 2 * (used_ + 1) > size_) {
      return Bytes() + 2 * size_ * sizeof(uint64_t);
    }
    return Bytes();
  }

 private:
  struct Free {
    void operator()(uint64_t* p) const { std::free(p); }
  };
  using Slots = std::unique_ptr<uint64_t[], Free>;
  static constexpr size_t kFirstSize = 1024;
  // The old table is emptied long before the new one fills: it holds 3/4 of its size, and the
  // new one grows again after 3/4 of the old size more layouts.
  static constexpr size_t kMovedPerInsert = 8;
  // The next table is zeroed from half full on: its 2 x size slots over the size / 4 layouts
  // until the growth need 8 an insert, so it is ready with room to spare.
  static constexpr size_t kZeroedPerInsert = 16;
  static constexpr int32_t kTagShift = 40;

  // Zeroed pages straight from the system: the memory is touched as slots are filled, not all at
  // once in the slice that grows the table.
  static Slots Zeroed(size_t count) {
    Slots slots(static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t))));
    if (!slots) throw std::bad_alloc();
    return slots;
  }
  Place Probe(uint64_t* slots, size_t size, int32_t shift, Bits rails, uint8_t empty,
              uint64_t hash) const {
    const uint64_t tag = hash >> kTagShift;
    const size_t mask = size - 1;
    for (size_t i = Home(hash, shift);; i = (i + 1) & mask) {
      const uint64_t slot = slots[i];
      if (slot == 0) return {nullptr, i};
      if ((slot >> kTagShift) != tag) continue;
      const Node<Bits>& n = nodes_[static_cast<uint32_t>(slot) - 1];
      if (n.rails == rails && (byLayout_ || n.empty == empty)) return {&slots[i], 0};
    }
  }
  static uint64_t Slot(uint64_t hash, int32_t route, uint32_t index) {
    return (hash >> kTagShift << kTagShift) | (static_cast<uint64_t>(route) << 32) |
           (uint64_t{index} + 1);
  }
  static size_t Home(uint64_t hash, int32_t shift) { return static_cast<size_t>(hash >> shift); }
  // A layout's first slot comes from the top bits of its hash, which the slot's tag keeps, so a
  // growing table moves its slots without reading a node, up to 2^24 slots.
  size_t HomeOf(uint64_t slot) const {
    if (shift_ >= kTagShift) return Home(slot, shift_);
    const Node<Bits>& n = nodes_[static_cast<uint32_t>(slot) - 1];
    return Home(Hash(n.rails, n.empty), shift_);
  }
  // A few of the old table's slots into the new one, so that no single insert, and no slice of
  // a sliced search, pays for moving a million of them.
  void MoveOver(size_t count) {
    const size_t oldSize = size_ / 2;
    const size_t mask = size_ - 1;
    for (const size_t end = std::min(oldSize, moved_ + count); moved_ < end; ++moved_) {
      const uint64_t slot = old_[moved_];
      if (slot == 0) continue;
      size_t i = HomeOf(slot);
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
    if (moved_ == oldSize) old_.reset();
  }
  // The next table's block, taken ahead and zeroed a few slots an insert. A browser's fresh
  // memory costs its first touch, about 0.7 ms a megabyte, which a growth to tens of megabytes
  // would otherwise pay in one slice; natively calloc's pages come lazily, so there it was free.
  void PrepareNext(size_t count) {
    const size_t nextSize = 2 * size_;
    if (!next_) {
      next_.reset(static_cast<uint64_t*>(std::malloc(nextSize * sizeof(uint64_t))));
      if (!next_) throw std::bad_alloc();
      nextZeroed_ = 0;
    }
    const size_t end = std::min(nextSize, nextZeroed_ + count);
    std::fill(next_.get() + nextZeroed_, next_.get() + end, uint64_t{0});
    nextZeroed_ = end;
  }
  void Grow() {
    if (old_) MoveOver(size_ / 2);
    old_ = std::move(slots_);
    if (next_) {
      PrepareNext(2 * size_);
      slots_ = std::move(next_);
    } else {
      slots_ = Zeroed(size_ * 2);
    }
    size_ *= 2;
    --shift_;
    moved_ = 0;
  }

  const NodeStore<Bits>& nodes_;
  bool byLayout_;
  bool prepareAhead_;
  int32_t shift_ = 64 - 10;  // kFirstSize slots to begin with
  Slots slots_;
  size_t size_ = 0;
  Slots old_;         // the table before the last growth, while its slots are being moved over
  size_t moved_ = 0;  // old_ slots moved so far
  Slots next_;        // the next table's block while it is being zeroed, from half full on
  size_t nextZeroed_ = 0;
  size_t used_ = 0;
};

// Where states are keyed by layout, the table keeps each layout's route bound; where each
// state is keyed alone, the bound hangs on the rail tiles alone, and several states share them
// (the empty slot elsewhere), so each is worked out about once. A fixed size of cache keeps the
// memory flat; a clash only costs working a bound out again.
template <typename Bits, bool Padded>
class BoundCache {
 public:
  explicit BoundCache(RouteBound<Bits, Padded>& bound) : bound_(bound), entries_(kSize) {}

  void Prefetch(Bits rails) const { __builtin_prefetch(&entries_[Mix(Fold(rails)) & (kSize - 1)]); }
  int32_t operator()(Bits rails) {
    Entry& e = entries_[Mix(Fold(rails)) & (kSize - 1)];
    if (e.bound >= 0 && e.rails == rails) return e.bound;
    e.rails = rails;
    e.bound = bound_(rails);
    return e.bound;
  }
  size_t Bytes() const { return entries_.size() * sizeof(Entry); }

 private:
  static constexpr size_t kSize = size_t{1} << 17;
  struct Entry {
    Bits rails = 0;
    int32_t bound = -1;
  };
  RouteBound<Bits, Padded>& bound_;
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
    const size_t before = byH[hi].capacity();
    byH[hi].push_back(index);
    bytes_ += (byH[hi].capacity() - before) * sizeof(uint32_t);
    largest_ = std::max(largest_, byH[hi].capacity());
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
  // The lists' room, kept as they grow: asked after every state, so never summed over them.
  size_t Bytes() const { return bytes_ + counts_.capacity() * sizeof(size_t); }
  // The most one more push may add: a list doubles at most as big as the biggest one yet, or a
  // new f's bucket.
  size_t MostOnePushAdds() const {
    return std::max<size_t>(largest_, 1024) * sizeof(uint32_t) +
           (counts_.capacity() + 64) * (sizeof(size_t) + 64);
  }

 private:
  std::vector<std::vector<std::vector<uint32_t>>> buckets_;
  std::vector<size_t> counts_;
  size_t cursor_ = 0;  // no state lies below it
  size_t bytes_ = 0;
  size_t largest_ = 0;
};

// Everything a search holds between slices.
class SearchCore {
 public:
  virtual ~SearchCore() = default;
  virtual bool Step(int64_t budget) = 0;
  virtual bool Done() const = 0;
  virtual const SolveResult& Result() const = 0;
};

template <typename Bits, bool Padded>
class Search final : public SearchCore {
 public:
  Search(const BoardModel& start, SolveLimits limits)
      : start_(start), scratch_(start), g_(start), limits_(limits) {
    if (limits_.maxStates < 1) limits_.maxStates = 1;
    Begin();
  }

  bool Step(int64_t budget) override {
    for (int64_t taken = 0; !done_ && taken < budget; ++taken) Advance();
    return done_;
  }
  bool Done() const override { return done_; }
  const SolveResult& Result() const override { return result_; }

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
    if (!g_.Fits()) {
      return Refuse("the solver takes boards of up to " + std::to_string(kMaxSlots) +
                    " slots, 11 x 11 at most");
    }
    g_.Classify(start_);
    if (g_.golds.size() > static_cast<size_t>(kMaxGold)) {
      return Refuse("more than " + std::to_string(kMaxGold) + " gold bars");
    }
    route_.emplace(g_, limits_.countPlainMoves);
    if (limits_.countPlainMoves) reach_.emplace(g_);
    cache_.emplace(*route_);

    Bits rails = 0;
    for (Bits b = g_.sliding; b; b &= b - 1) {
      const int32_t i = Lowest(b);
      if (start_.At(g_.SlotOf(i)).type == CellType::Rails) rails |= Bits{1} << i;
    }
    const auto emptyIndex = static_cast<uint8_t>(g_.IndexOf(*empty));
    const int32_t route = (*route_)(rails);
    const int32_t h = Bound(route, rails, emptyIndex);
    result_.startBound = h;
    if (h >= kInfinite) {
      result_.status = SolveStatus::Unsolvable;
      result_.statesExplored = 1;
      result_.message =
          "no arrangement can lay a route from the finish to the start through every gold bar";
      return End();
    }
    nodes_.push_back({rails, 0, 0, 0, emptyIndex, static_cast<uint8_t>(h)});
    const uint64_t hash = table_.Hash(rails, emptyIndex);
    table_.Insert(table_.Find(rails, emptyIndex, hash), 0, hash, route);
    open_.Push(0, h, Rank(h));
  }

  void Refuse(std::string message) {
    result_.status = SolveStatus::Unsupported;
    result_.message = std::move(message);
    End();
  }
  void End() {
    result_.statesExplored = std::max<int64_t>(result_.statesExplored, nodes_.size());
    result_.bytes = static_cast<int64_t>(Held(nodes_.Bytes(), table_.Bytes()));
    done_ = true;
  }

  // Takes one state off the open list: a stale copy is dropped, a goal ends the search, any
  // other is expanded.
  void Advance() {
    const std::optional<int32_t> f = open_.LowestF();
    if (!f && !passedLimit_) {
      result_.status = SolveStatus::Unsolvable;
      result_.message = "no arrangement the tiles can reach completes the route (" +
                        std::to_string(nodes_.size()) + " tried)";
      return End();
    }
    if (!f || (limits_.maxMoves >= 0 && *f > limits_.maxMoves)) {
      result_.status = SolveStatus::Unsolvable;
      result_.message = "no arrangement within " + std::to_string(limits_.maxMoves) +
                        " moves completes the route";
      return End();
    }
    const uint32_t index = open_.Pop();
    const Node<Bits> node = nodes_[index];
    if (node.g + node.h != *f) return;  // reached more cheaply since
    if (node.h == 0 && Solved(search_, Decode(node, scratch_), limits_)) {
      Finish(index);
      return End();
    }
    ++result_.statesExpanded;
    if (!Expand(index)) {
      result_.status = SolveStatus::Unknown;
      const std::string budget = static_cast<int64_t>(nodes_.size()) >= limits_.maxStates
                                     ? std::to_string(limits_.maxStates) + " arrangements"
                                     : std::to_string(limits_.maxBytes >> 20) + " MB";
      result_.message = "unknown: the budget of " + budget + " ran out with no solution under " +
                        std::to_string(*f) + " moves";
      End();
    }
  }

  int32_t Rank(int32_t h) const { return limits_.nearestFirst ? h : 0; }

  // What the search holds, with the nodes and the table as given.
  size_t Held(size_t nodes, size_t table) const {
    return nodes + table + open_.Bytes() + (cache_ ? cache_->Bytes() : 0);
  }
  // Whether the memory budget takes one more push, and a node and a layout where asked, with
  // any growth they set off: counted before, so the memory never passes the budget, even for
  // the moment of a growth.
  bool Affords(bool node, bool layout) const {
    if (limits_.maxBytes <= 0) return true;
    const size_t held = Held(node ? nodes_.BytesWithOneMore() : nodes_.Bytes(),
                             layout ? table_.BytesWithOneMore() : table_.Bytes());
    return held + open_.MostOnePushAdds() <= static_cast<size_t>(limits_.maxBytes);
  }

  // Where states are dropped, a state no line within the move limit passes is never stored: no
  // answer hangs on it. The search that keeps every state stores it, as its counts always had.
  bool PastLimit(int32_t f) {
    if (!limits_.dropCovered || limits_.maxMoves < 0 || f <= limits_.maxMoves) return false;
    passedLimit_ = true;
    return true;
  }
  int32_t Route(Bits rails) { return cache_ ? (*cache_)(rails) : (*route_)(rails); }
  // The whole bound, given the route bound of the rail tiles.
  int32_t Bound(int32_t route, Bits rails, uint8_t empty) const {
    if (!reach_ || route >= kInfinite) return route;
    return std::max(route, (*reach_)(rails, empty));
  }

  static bool Solved(RouteSearch& search, const BoardModel& board, SolveLimits limits) {
    return search.IsLevelComplete(board) && !(limits.aroundTunnel && search.minesPassed);
  }

  // Walks the empty slot over plain tiles, nearest first, and slides every rail tile it meets.
  // The successors are gathered first so the table slots they need are all being fetched
  // before the first is looked at: the lookups are what the search waits on.
  bool Expand(uint32_t index) {
    const Node<Bits> node = nodes_[index];
    const Bits plain = g_.sliding & ~node.rails;
    Bits layer = Bits{1} << node.empty;
    Bits seen = layer;
    size_t count = 0;
    for (int32_t walk = 0; layer; ++walk) {
      if (node.g + walk + 1 >= kMaxCost) break;
      for (int32_t d = 0; d < 4; ++d) {
        for (Bits hits = g_.Shift(layer, d) & node.rails; hits; hits &= hits - 1) {
          const Bits n = hits & -hits;
          // The tile at n slides back against d into the walked-to slot.
          const Bits rails = node.rails ^ n ^ g_.Shift(n, d ^ 1);
          const auto empty = static_cast<uint8_t>(Lowest(n));
          const uint64_t hash = table_.Hash(rails, empty);
          table_.Prefetch(hash);
          if (cache_) cache_->Prefetch(rails);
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
      const auto place = table_.Find(child.rails, child.empty, child.hash);
      // Where the empty slot walks while these rail tiles stand.
      const Bits open = g_.sliding & ~child.rails;
      int64_t same = -1;
      bool covered = false;
      for (int64_t at = place.First(); at >= 0 && !covered;
           at = static_cast<int64_t>(nodes_[static_cast<size_t>(at)].sibling) - 1) {
        const Node<Bits>& other = nodes_[static_cast<size_t>(at)];
        if (other.empty == child.empty) {
          same = at;
          covered = g >= other.g;
          if (!limits_.dropCovered) break;
        } else if (limits_.dropCovered && g > other.g) {
          covered = Walks(other.empty, child.empty, open, g - other.g);
        }
      }
      if (covered) continue;
      if (same >= 0) {
        Node<Bits>& old = nodes_[static_cast<size_t>(same)];
        const int32_t h = old.h == kDropped
                              ? std::max(Bound(place.Route(), child.rails, child.empty), inherited)
                              : std::max<int32_t>(old.h, inherited);
        if (PastLimit(g + h)) continue;
        if (!Affords(false, false)) return false;
        old.g = static_cast<uint16_t>(g);
        old.h = static_cast<uint8_t>(h);
        old.parent = index;
        open_.Push(static_cast<uint32_t>(same), g + h, Rank(h));
        if (limits_.dropCovered) DropCovered(place.First(), child.empty, g, open);
        continue;
      }
      // The cheapest parts of the bound first: most states past the limit show it early.
      if (PastLimit(g + inherited)) continue;
      const int32_t route = place.slot ? place.Route() : Route(child.rails);
      if (route < kInfinite && PastLimit(g + route)) continue;
      const int32_t bound = Bound(route, child.rails, child.empty);
      if (bound >= kInfinite) continue;
      const int32_t h = std::max(bound, inherited);
      if (PastLimit(g + h)) continue;
      if (static_cast<int64_t>(nodes_.size()) >= limits_.maxStates) return false;
      if (!Affords(true, !place.slot)) return false;
      if (limits_.dropCovered) DropCovered(place.First(), child.empty, g, open);
      const auto at = static_cast<uint32_t>(nodes_.size());
      nodes_.push_back({child.rails, index, static_cast<uint32_t>(place.First() + 1),
                        static_cast<uint16_t>(g), child.empty, static_cast<uint8_t>(h)});
      table_.Insert(place, at, child.hash, route);
      open_.Push(at, g + h, Rank(h));
    }
    return true;
  }

  // Whether the empty slot walks from `from` to `to` over `open` in at most `limit` moves.
  bool Walks(int32_t from, int32_t to, Bits open, int32_t limit) const {
    const Bits target = Bits{1} << to;
    Bits reached = Bits{1} << from;
    for (int32_t d = 0; d < limit; ++d) {
      const Bits next = reached | (g_.Spread(reached) & open);
      if (next & target) return true;
      if (next == reached) return false;
      reached = next;
    }
    return false;
  }

  // The states with the same rail tiles that a state reached for `g` moves covers: its empty
  // slot walks to theirs for no more than they cost, and walking changes nothing else, so every
  // line on from them is as cheap from it. They are never expanded from the costlier way.
  void DropCovered(int64_t first, int32_t empty, int32_t g, Bits open) {
    for (int64_t at = first; at >= 0;
         at = static_cast<int64_t>(nodes_[static_cast<size_t>(at)].sibling) - 1) {
      Node<Bits>& other = nodes_[static_cast<size_t>(at)];
      if (other.h == kDropped || other.g <= g || other.empty == empty) continue;
      if (Walks(empty, other.empty, open, other.g - g)) other.h = kDropped;
    }
  }

  const BoardModel& Decode(const Node<Bits>& node, BoardModel& board) const {
    // The empty tile first, so overwriting the old empty slot never has to look for it.
    board.SetCell(g_.SlotOf(node.empty), Cell{CellType::Empty, ExtraProperty::Normal});
    for (Bits b = g_.sliding; b; b &= b - 1) {
      const int32_t i = Lowest(b);
      if (i == node.empty) continue;
      const bool rail = static_cast<bool>((node.rails >> i) & 1u);
      board.SetCell(g_.SlotOf(i),
                    Cell{rail ? CellType::Rails : CellType::Movable, ExtraProperty::Normal});
    }
    return board;
  }

  // The moves of one step: the empty slot's shortest walk over plain tiles, then the slide.
  void AppendStep(const Node<Bits>& from, const Node<Bits>& to, std::vector<GridPos>& moves) const {
    const Bits plain = g_.sliding & ~from.rails;
    const int32_t target = Lowest(to.rails & ~from.rails);
    std::array<int8_t, Geometry<Bits, Padded>::kSlots> cameFrom;
    cameFrom.fill(-1);
    std::vector<int32_t> queue{from.empty};
    cameFrom[from.empty] = 4;
    for (size_t q = 0; q < queue.size() && cameFrom[target] < 0; ++q) {
      const Bits at = Bits{1} << queue[q];
      for (int32_t d = 0; d < 4; ++d) {
        const Bits next = g_.Shift(at, d) & plain;
        if (!next || cameFrom[Lowest(next)] >= 0) continue;
        cameFrom[Lowest(next)] = static_cast<int8_t>(d);
        queue.push_back(Lowest(next));
      }
    }
    std::vector<GridPos> walk;
    for (int32_t at = target; cameFrom[at] != 4;) {
      const int32_t d = cameFrom[at];
      // The empty slot stepped d, so the tile it swapped with travelled the other way.
      walk.push_back(kDirections[d ^ 1]);
      at = Lowest(g_.Shift(Bits{1} << at, d ^ 1));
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
  Geometry<Bits, Padded> g_;
  SolveLimits limits_;
  RouteSearch search_;
  std::optional<RouteBound<Bits, Padded>> route_;
  std::optional<BoundCache<Bits, Padded>> cache_;
  std::optional<EmptyReach<Bits, Padded>> reach_;
  NodeStore<Bits> nodes_;
  // Keyed by layout only where states are dropped: that needs the siblings, and keeping every
  // state is faster keyed by state.
  // A search with a memory budget keeps no next table ahead: the budget would run out sooner.
  StateTable<Bits> table_{nodes_, limits_.dropCovered, limits_.maxBytes <= 0};
  OpenList open_;
  // One expansion's successors: each is a rail tile beside a slot the empty one walks to, and a
  // slot has four sides, so there are at most four per slot.
  struct Child {
    Bits rails;
    uint64_t hash;
    uint8_t empty;
    int16_t steps;  // the walk and the slide
  };
  std::array<Child, 4 * Geometry<Bits, Padded>::kSlots> children_{};
  SolveResult result_;
  bool passedLimit_ = false;  // a state was left unstored for the move limit
  bool done_ = false;
};

std::unique_ptr<SearchCore> MakeSearch(const BoardModel& board, SolveLimits limits) {
  const bool spareBitFits = (board.Size().x + 1) * board.Size().y <= 64;
  if (spareBitFits) return std::make_unique<Search<uint64_t, true>>(board, limits);
  // From 8 x 8 (the boards that once needed more than 64 bits) the sizes need the stronger bound
  // and the nearest states first; the 8 x 8 chapter was made so.
  limits.countPlainMoves = true;
  limits.nearestFirst = true;
  if (board.Size().x * board.Size().y <= 64) {
    return std::make_unique<Search<uint64_t, false>>(board, limits);
  }
  return std::make_unique<Search<Wide, false>>(board, limits);
}

}  // namespace

class SolveSearch::Impl {
 public:
  explicit Impl(std::unique_ptr<SearchCore> search) : core(std::move(search)) {}
  std::unique_ptr<SearchCore> core;
};

SolveSearch::SolveSearch(const BoardModel& board, SolveLimits limits)
    : impl_(std::make_unique<Impl>(MakeSearch(board, limits))) {}
SolveSearch::~SolveSearch() = default;
SolveSearch::SolveSearch(SolveSearch&&) noexcept = default;
SolveSearch& SolveSearch::operator=(SolveSearch&&) noexcept = default;

bool SolveSearch::Step(int64_t budget) {
  return impl_->core->Step(budget);
}
bool SolveSearch::Done() const {
  return impl_->core->Done();
}
const SolveResult& SolveSearch::Result() const {
  return impl_->core->Result();
}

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
  SolveSearch search(start, limits);
  search.Step(std::numeric_limits<int64_t>::max());
  return search.Result();
}

}  // namespace railslide
