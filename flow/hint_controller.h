// The hint: the next optimal slide from the board as it stands, bought with stars or a video.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "board/hint.h"
#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace railslide {

struct Level;
class LevelController;
class MovesCounter;
class PlaySession;
class UIController;

// Less than the three stars a level pays at best, so a hint a level still leaves the player ahead.
inline constexpr int32_t kHintPrice = 2;

// Frames the board rests before a search nobody has asked for begins: a player swiping tile
// after tile never waits on those searches, and each would be dropped by the next swipe. A press
// still searches at once.
inline constexpr int32_t kRestFramesBeforeSearch = 6;

class HintController : public engine::Component {
 public:
  // --- wired by the scene ---
  PlaySession* session = nullptr;
  LevelController* board = nullptr;
  MovesCounter* moves = nullptr;
  UIController* ui = nullptr;
  engine::Node* marker = nullptr;        // frame and arrow laid over the tile to slide
  engine::Node* refusalPanel = nullptr;  // no hint: why, and the ways on
  engine::Text* refusalText = nullptr;
  engine::Node* moreMovesButton = nullptr;  // in the refusal panel, while the grant is unused
  engine::Node* videoOffer = nullptr;       // too few stars: a video pays for one hint
  // Autoplay plays on the hints without spending the stars it is checking.
  bool charge = true;
  int32_t freeHints = 0;  // hints paid for by a video

  // The hint button and the H key.
  void RequestHint();
  void WatchVideoForHint();
  void CloseVideoOffer();
  void RestartFromRefusal();
  void MoreMovesFromRefusal();

  // The hint on display for the board as it stands, if any.
  std::optional<engine::GridPos> ShownMove() const { return shown_ ? shown_->move : std::nullopt; }
  bool Pending() const { return pending_; }
  // The level's best-line search has begun: it waits for the level's first frames.
  bool BestSearchBegun() const { return bestWait_ >= kRestFramesBeforeSearch; }
  // A search for the board as it stands is running, asked for or ahead of the player's press.
  bool Searching() const { return searching_; }
  // Searches begun for the player's hints, ahead of a press or on one.
  int64_t SearchesBegun() const { return searchesBegun_; }
  // The last answer, on display or not.
  const std::optional<Hint>& LastHint() const { return last_; }
  // Fewest moves from the level's start, once its search has ended; -1 before or without one.
  int32_t BestOptimum() const { return best_; }
  const std::vector<engine::GridPos>& BestLine() const { return bestLine_; }
  // The result window's button: the optimal line played on the level's starting board.
  void ReplayBest();
  // Tests and autoplay swap the worker thread for the frame-loop search, and with it the search
  // ahead of the press, unless they ask for it.
  void SetSearch(std::unique_ptr<HintSearch> search, bool ahead = false) {
    search_ = std::move(search);
    searching_ = false;
    ready_.reset();
    ahead_ = ahead;
  }
  // Tests swap the worker for the level's best line too: on the frame loop its answer comes in a
  // known frame, however busy the machine. The search starts again for the level in play.
  void SetBestSearch(std::unique_ptr<HintSearch> search);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  // Which board a hint belongs to: any move, restart or new level makes it stale.
  struct Stamp {
    const Level* level = nullptr;
    uint64_t revision = 0;  // the session's: every move, undo, grant and start changes it
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  // An optimal line found earlier and the board it starts from: a board on it needs no search,
  // as what is left of an optimal line is optimal from where it stands.
  struct KnownLine {
    KnownLine(const Level* forLevel, const BoardModel& board, std::vector<engine::GridPos> moves);
    const Level* level = nullptr;
    std::vector<engine::GridPos> line;
    std::vector<BoardModel> boards;  // where each move of the line starts, worked out once
  };
  // A board and the moves it has left: what a search answers for.
  struct Target {
    Stamp stamp;
    BoardModel board;
    int32_t movesLeft = 0;
  };
  std::optional<Hint> FromKnownLine(const BoardModel& board, int32_t movesLeft) const;
  // Whether a known line answers the board, without building the answer.
  bool OnKnownLine(const BoardModel& board, int32_t movesLeft) const;
  std::optional<Stamp> Current() const;
  // The board still takes moves, whether or not a tile is under way.
  bool TakesMoves() const;
  // The board when it is at rest and still takes moves: the one a hint may be asked for.
  bool Askable() const;
  int32_t MovesLeft() const;
  // `into` made the board as it stands; it reuses its storage, so a frame allocates nothing.
  void TakeCurrent(std::optional<Target>& into) const;
  bool IsCurrent(const Target& target) const;
  void BeginSearch(const Target& target);
  void SearchAhead();
  void Answer(const std::optional<Stamp>& now);
  void Show(const Hint& hint);
  void Refuse(const Hint& hint);
  void Hide();
  void OnVideoWatched();
  void UpdateBest();
  void BeginBest();

  std::unique_ptr<HintSearch> search_;
  bool ahead_ = false;      // search each new board before the press
  int32_t restFrames_ = 0;  // frames in a row the board has been at rest, up to the wait
  // The boards below keep their storage once taken, so the frames after allocate nothing.
  bool searching_ = false;
  std::optional<Target> searchFor_;  // the board search_ is on, while searching_
  std::optional<Target> aheadFor_;   // the last board considered for a search ahead
  std::optional<Hint> ready_;        // a finished search, for readyFor_
  std::optional<Target> readyFor_;
  int64_t searchesBegun_ = 0;
  std::unique_ptr<HintSearch> bestSearch_;  // the level's optimum from its start, for the banner
  const Level* bestFor_ = nullptr;
  int32_t best_ = -1;
  int32_t bestWait_ = 0;  // frames the level has been shown, up to the wait before its search
  std::vector<engine::GridPos> bestLine_;
  bool pending_ = false;
  bool videoAsked_ = false;
  Stamp asked_;
  std::optional<BoardModel> askedBoard_;  // the board of asked_
  std::optional<Stamp> shownStamp_;
  std::optional<Hint> shown_;
  std::optional<Hint> last_;
  std::optional<Hint> known_;          // an answer from a known line, taken on the next update
  std::optional<KnownLine> hintLine_;  // the last hint's
  std::optional<KnownLine> bestFrom_;  // the level's start and its optimal line
};

}  // namespace railslide
