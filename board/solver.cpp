// The level solver.
#include "board/solver.h"

#include <algorithm>
#include <unordered_map>

#include "board/route_search.h"

namespace railslide {

using engine::GridPos;

namespace {

constexpr GridPos kDirections[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Rails bits take the low 58 bits of a key and the empty slot's index the top 6.
constexpr int32_t kMaxSliding = 58;
constexpr int kEmptyShift = 58;

struct Node {
  uint64_t key;
  uint32_t parent;
  uint8_t direction;  // index into kDirections of the move that led here
};

class Encoding {
 public:
  explicit Encoding(const BoardModel& board) {
    for (int32_t i = 0; i < board.SlotCount(); ++i) {
      const GridPos p = board.SlotAt(i);
      const Cell cell = board.At(p);
      if (cell.extraProperty == ExtraProperty::Normal && cell.type != CellType::Static) {
        sliding.push_back(p);
      }
    }
  }

  uint64_t Encode(const BoardModel& board) const {
    uint64_t key = 0;
    for (size_t i = 0; i < sliding.size(); ++i) {
      const CellType type = board.At(sliding[i]).type;
      if (type == CellType::Rails) key |= uint64_t{1} << i;
      if (type == CellType::Empty) key |= uint64_t{i} << kEmptyShift;
    }
    return key;
  }

  void Decode(uint64_t key, BoardModel& board) const {
    const size_t empty = static_cast<size_t>(key >> kEmptyShift);
    // The empty tile first, so overwriting the old empty slot never has to look for it.
    board.SetCell(sliding[empty], Cell{CellType::Empty, ExtraProperty::Normal});
    for (size_t i = 0; i < sliding.size(); ++i) {
      if (i == empty) continue;
      const bool rails = (key >> i) & 1u;
      board.SetCell(sliding[i], Cell{rails ? CellType::Rails : CellType::Movable,
                                     ExtraProperty::Normal});
    }
  }

  std::vector<GridPos> sliding;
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
    case 'R': return GridPos{1, 0};
    case 'L': return GridPos{-1, 0};
    case 'U': return GridPos{0, 1};
    case 'D': return GridPos{0, -1};
    default: return std::nullopt;
  }
}

SolveResult Solve(const BoardModel& start, SolveLimits limits) {
  SolveResult result;
  RouteSearch search;
  result.statesExplored = 1;
  if (search.IsLevelComplete(start)) {
    result.status = SolveStatus::Solved;
    result.optimum = 0;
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
  const Encoding encoding(start);
  if (static_cast<int32_t>(encoding.sliding.size()) > kMaxSliding) {
    result.status = SolveStatus::Unsupported;
    result.message = "more than " + std::to_string(kMaxSliding) + " sliding slots";
    return result;
  }

  BoardModel board = start;
  std::vector<Node> nodes;
  std::unordered_map<uint64_t, uint32_t> seen;
  nodes.push_back({encoding.Encode(board), 0, 0});
  seen.emplace(nodes[0].key, 0);

  for (size_t head = 0; head < nodes.size(); ++head) {
    encoding.Decode(nodes[head].key, board);
    for (uint8_t d = 0; d < 4; ++d) {
      const GridPos direction = kDirections[d];
      if (!Move(board, direction)) continue;
      const uint64_t key = encoding.Encode(board);
      if (seen.emplace(key, static_cast<uint32_t>(nodes.size())).second) {
        nodes.push_back({key, static_cast<uint32_t>(head), d});
        ++result.statesExplored;
        if (search.IsLevelComplete(board)) {
          result.status = SolveStatus::Solved;
          for (size_t at = nodes.size() - 1; at != 0; at = nodes[at].parent) {
            result.moves.push_back(kDirections[nodes[at].direction]);
          }
          std::reverse(result.moves.begin(), result.moves.end());
          result.optimum = static_cast<int32_t>(result.moves.size());
          return result;
        }
        if (result.statesExplored >= limits.maxStates) {
          result.status = SolveStatus::GaveUp;
          result.message = "gave up after " + std::to_string(result.statesExplored) + " arrangements";
          return result;
        }
      }
      Move(board, GridPos{0, 0} - direction);  // back to the state being expanded
    }
  }
  result.status = SolveStatus::Unsolvable;
  result.message = "no arrangement the tiles can reach completes the route (" +
                   std::to_string(result.statesExplored) + " tried)";
  return result;
}

}  // namespace railslide
