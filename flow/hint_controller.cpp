// The hint asks the exact solver off the frame loop and charges only for a move it can show.
#include "flow/hint_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ads/kel_monetization_wrapper.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/framework/sound_player.h"
#include "engine/i18n/translation.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "presentation/cell_behaviour.h"
#include "progress/level_data.h"
#include "progress/money.h"
#include "progress/save_script.h"

namespace railslide {

using engine::GridPos;

void HintController::OnCreate() {
  if (!search_) {
    search_ = MakeHintSearch();
    ahead_ = search_->SearchesAhead();
  }
  bestSearch_ = MakeHintSearch();
}

void HintController::OnStart() {
  Hide();
  SetActive(videoOffer, false);
  if (KelMonetizationWrapper* ads = KelMonetizationWrapper::Instance()) {
    ads->rewardedAdWatched.Add(this, &HintController::OnVideoWatched);
  }
}

void HintController::OnDestroy() {
  if (KelMonetizationWrapper* ads = KelMonetizationWrapper::Instance()) {
    ads->rewardedAdWatched.Remove(this, &HintController::OnVideoWatched);
  }
  search_.reset();  // joins a worker still searching
  bestSearch_.reset();
}

std::optional<HintController::Stamp> HintController::Current() const {
  if (!session || !session->Board()) return std::nullopt;
  return Stamp{session->CurrentLevel(), session->Revision()};
}

namespace {

template <typename Target>
void Keep(std::optional<Target>& into, const Target& from) {
  if (!into) {
    into.emplace(from);
    return;
  }
  into->stamp = from.stamp;
  into->board = from.board;  // into the storage it has
  into->movesLeft = from.movesLeft;
}

bool SameBoard(const BoardModel& a, const BoardModel& b) {
  return a.Start() == b.Start() && a.Finish() == b.Finish() && a.Cells() == b.Cells();
}

}  // namespace

bool HintController::TakesMoves() const {
  if (!Current()) return false;
  // Not under the tap-to-play overlay, not once it is solved or out of moves.
  if (ui && ui->menuPanel && ui->menuPanel->ActiveSelf()) return false;
  return !session->Solved() && !(moves && moves->ShowUI()) && session->MovesLeft() > 0;
}

bool HintController::Askable() const {
  return TakesMoves() && board && board->AtRest();
}

int32_t HintController::MovesLeft() const {
  return session->MovesLeft();
}

void HintController::TakeCurrent(std::optional<Target>& into) const {
  if (!into) {
    into.emplace(Target{*Current(), *session->Board(), MovesLeft()});
    return;
  }
  into->stamp = *Current();
  into->board = *session->Board();
  into->movesLeft = MovesLeft();
}

bool HintController::IsCurrent(const Target& target) const {
  const auto now = Current();
  if (!now || !(*now == target.stamp)) return false;
  return MovesLeft() == target.movesLeft && SameBoard(*session->Board(), target.board);
}

void HintController::BeginSearch(const Target& target) {
  search_->Begin(target.board, target.movesLeft);
  Keep(searchFor_, target);
  searching_ = true;
  ++searchesBegun_;
}

void HintController::RequestHint() {
  if (!search_ || pending_ || !Askable()) return;
  std::optional<Target> target;
  TakeCurrent(target);
  if (shown_ && shownStamp_ == target->stamp) return;  // already on display: never paid twice
  const LevelData* record = SceneRecord();
  if (charge && freeHints < 1 && (!record || record->money < kHintPrice)) {
    SetActive(videoOffer, true);
    return;
  }
  Hide();
  pending_ = true;
  asked_ = target->stamp;
  askedBoard_.emplace(target->board);
  if (ready_ && IsCurrent(*readyFor_)) {
    known_ = ready_;
    return;
  }
  if ((known_ = FromKnownLine(target->board, target->movesLeft))) return;
  // Under way ahead of the press, or begun now: the player waits for it.
  if (!(searching_ && IsCurrent(*searchFor_))) BeginSearch(*target);
  search_->Asked();
}

// Once a board no known line covers has rested a few frames, its search runs on the worker, so
// a press finds the answer ready or part-way; a board that moves on at once is never searched.
// Nothing is charged until a move is shown, and a board on a known line, as in a replay of the
// level's best, costs the frame no allocation.
void HintController::SearchAhead() {
  if (!ahead_ || pending_ || searching_ || !Askable()) return;
  if (restFrames_ < kRestFramesBeforeSearch) return;
  // One search at a time, the level's first.
  if (bestSearch_ && (bestWait_ < kRestFramesBeforeSearch || bestSearch_->Busy())) return;
  if (aheadFor_ && IsCurrent(*aheadFor_)) return;
  TakeCurrent(aheadFor_);
  if (ready_ && IsCurrent(*readyFor_)) return;
  if (OnKnownLine(aheadFor_->board, aheadFor_->movesLeft)) return;
  BeginSearch(*aheadFor_);
}

HintController::KnownLine::KnownLine(const Level* forLevel, const BoardModel& board,
                                     std::vector<GridPos> moves)
    : level(forLevel), line(std::move(moves)) {
  // Replays the line on a copy, so boards[i] is the board before line[i]. A line of 5 moves stores
  // 5 boards, and the board after the last move is not among them. A refused move ends the replay
  // early, so boards can be shorter than the line.
  BoardModel on = board;
  for (const GridPos d : this->line) {
    boards.push_back(on);
    if (!Move(on, d)) break;
  }
}

std::optional<Hint> HintController::FromKnownLine(const BoardModel& on, int32_t movesLeft) const {
  for (const std::optional<KnownLine>* known : {&hintLine_, &bestFrom_}) {
    if (!*known || (*known)->level != session->CurrentLevel()) continue;
    const std::vector<GridPos>& line = (*known)->line;
    const std::vector<BoardModel>& boards = (*known)->boards;
    for (size_t i = 0; i < boards.size(); ++i) {
      if (!SameBoard(boards[i], on)) continue;
      const auto left = static_cast<int32_t>(line.size() - i);
      if (left > movesLeft) return std::nullopt;  // the search says why nothing fits
      Hint hint;
      hint.status = HintStatus::Move;
      hint.move = line[i];
      hint.optimum = left;
      hint.line.assign(line.begin() + static_cast<ptrdiff_t>(i), line.end());
      return hint;
    }
  }
  return std::nullopt;
}

bool HintController::OnKnownLine(const BoardModel& on, int32_t movesLeft) const {
  for (const std::optional<KnownLine>* known : {&hintLine_, &bestFrom_}) {
    if (!*known || (*known)->level != session->CurrentLevel()) continue;
    const std::vector<BoardModel>& boards = (*known)->boards;
    for (size_t i = 0; i < boards.size(); ++i) {
      if (SameBoard(boards[i], on)) {
        return static_cast<int32_t>((*known)->line.size() - i) <= movesLeft;
      }
    }
  }
  return false;
}

void HintController::OnUpdate() {
  if (engine::Input::GetKeyDown(engine::Key::H)) RequestHint();
  restFrames_ = board && board->AtRest() ? std::min(restFrames_ + 1, kRestFramesBeforeSearch) : 0;
  const auto now = Current();
  UpdateBest();
  if (shown_ && shownStamp_ != now) Hide();
  if (refusalPanel && refusalPanel->ActiveSelf() && shownStamp_ != now) Hide();
  if (!search_) return;
  // A search, or an answer, for a board no longer on the table is dropped at once.
  if (searching_ && !IsCurrent(*searchFor_)) {
    search_->Cancel();
    searching_ = false;
  }
  if (ready_ && !IsCurrent(*readyFor_)) ready_.reset();
  if (searching_) {
    if (std::optional<Hint> answer = search_->Poll()) {
      Keep(readyFor_, *searchFor_);
      ready_ = std::move(answer);
      searching_ = false;
    }
  }
  if (pending_) Answer(now);
  SearchAhead();
}

void HintController::Answer(const std::optional<Stamp>& now) {
  std::optional<Hint> answer = std::exchange(known_, std::nullopt);
  if (!answer && ready_ && readyFor_->stamp == asked_) answer = ready_;
  if (!answer) {
    if (!searching_) pending_ = false;  // the board moved on and its search was dropped
    return;
  }
  pending_ = false;
  if (!now || !(asked_ == *now)) return;  // the board moved on: no charge
  last_ = answer;
  if (answer->status == HintStatus::Move && askedBoard_) {
    hintLine_.emplace(session->CurrentLevel(), *askedBoard_, answer->line);
  }
  if (answer->status == HintStatus::Move) {
    Show(*answer);
  } else if (answer->status != HintStatus::Solved) {
    Refuse(*answer);
  }
}

void HintController::UpdateBest() {
  if (!bestSearch_ || !session) return;
  if (session->CurrentLevel() != bestFor_) {
    bestFor_ = session->CurrentLevel();
    best_ = -1;
    bestLine_.clear();
    bestWait_ = 0;
    // Room for this level's board, taken now, so the first look at a board after a move does
    // not allocate; a move count of -1 matches no board.
    if (Current()) {
      TakeCurrent(aheadFor_);
      aheadFor_->movesLeft = -1;
      Keep(searchFor_, *aheadFor_);
      Keep(readyFor_, *aheadFor_);
    }
  }
  // The level's first frames are drawn before its search takes a core: a launch that shows one
  // frame pays nothing for it, and the banner needs the answer only at the level's end.
  if (bestWait_ < kRestFramesBeforeSearch && ++bestWait_ == kRestFramesBeforeSearch) BeginBest();
  if (const std::optional<Hint> answer = bestSearch_->Poll()) {
    if (answer->status == HintStatus::Move || answer->status == HintStatus::Solved) {
      best_ = answer->optimum;
      bestLine_ = answer->line;
      if (BoardFromLevel start = BoardModel::FromLevel(*bestFor_); start.board) {
        bestFrom_.emplace(bestFor_, *start.board, bestLine_);
      }
    }
  }
}

void HintController::SetBestSearch(std::unique_ptr<HintSearch> search) {
  bestSearch_ = std::move(search);
  if (bestWait_ >= kRestFramesBeforeSearch) BeginBest();
}

void HintController::BeginBest() {
  if (!bestSearch_ || !bestFor_ || best_ >= 0) return;
  if (BoardFromLevel start = BoardModel::FromLevel(*bestFor_); start.board)
    bestSearch_->Begin(*start.board, -1);
}

void HintController::ReplayBest() {
  if (board && best_ >= 0) board->ReplaySolution(bestLine_);
}

void HintController::Show(const Hint& hint) {
  if (charge) {
    if (freeHints > 0) {
      --freeHints;
    } else if (LevelData* record = SceneRecord()) {
      record->money = AddMoney(record->money, -kHintPrice);
      if (SaveScript* save = SceneSaveScript()) save->SaveData();
      if (ui) ui->UpdateMoneyAmountText(record->money, false, 0);
    }
  }
  shown_ = hint;
  shownStamp_ = asked_;
  const GridPos d = *hint.move;
  const GridPos tile = *session->Board()->EmptyCellPosition() - d;
  if (marker) {
    marker->SetPosition(engine::SlotToWorld(tile));
    // The arrow is built pointing to +z; a turn about y carries +z towards +x.
    const float turn = d == GridPos::Right()  ? 90.0f
                       : d == GridPos::Left() ? 270.0f
                       : d == GridPos::Down() ? 180.0f
                                              : 0.0f;
    marker->SetEulerAngles({0, turn, 0});
    marker->SetActive(true);
  }
  engine::SoundPlayer::Play("buttonSound", 1, 1);
}

void HintController::Refuse(const Hint& hint) {
  shownStamp_ = asked_;
  if (refusalText) {
    refusalText->text = hint.status == HintStatus::TooHard
                            ? engine::Tr("No hint: this board is past what the hint can search.")
                            : engine::Tr("No hint: no solution fits in the moves left.");
  }
  SetActive(moreMovesButton, session->GrantsLeft());
  SetActive(refusalPanel, true);
}

void HintController::Hide() {
  shown_.reset();
  SetActive(marker, false);
  SetActive(refusalPanel, false);
}

void HintController::WatchVideoForHint() {
  SetActive(videoOffer, false);
  KelMonetizationWrapper* ads = KelMonetizationWrapper::Instance();
  if (!ads || !ads->RewardedAdIsReady()) {
    engine::Log::Warning("Rewarded Ad is not ready");
    if (ui) ui->SetFeedbackPopUp(engine::Tr("No video right now, try again later."));
    return;
  }
  videoAsked_ = true;
  ads->ShowRewardedAd();
}

void HintController::CloseVideoOffer() {
  SetActive(videoOffer, false);
}

void HintController::OnVideoWatched() {
  if (!videoAsked_) return;  // a reward for some other offer
  videoAsked_ = false;
  // Credited before the request, which then passes the price check. If the board cannot be asked
  // about now, the credit stays for a later press.
  ++freeHints;
  RequestHint();
}

void HintController::RestartFromRefusal() {
  Hide();
  if (moves) moves->RestartLevel();
}

void HintController::MoreMovesFromRefusal() {
  Hide();
  if (moves) moves->AddFiveMoreMoves();
}

}  // namespace railslide
