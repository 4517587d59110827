// The autoplayer asks the game's hint for each move and presses its arrow key; the board handles
// it as a swipe, so every run also checks the hints from every board it passes.
#include "devtools/auto_player.h"

#include <string>

#include "board/hint.h"
#include "board/level.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "board/solver.h"
#include "engine/core/engine.h"
#include "engine/core/file_writer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "flow/game_controller.h"
#include "flow/hint_controller.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

using engine::GridPos;
using engine::Key;

void AutoPlayer::OnCreate() {
  node().KeepAcrossLoads();
}

void AutoPlayer::OnUpdate() {
  // A new game scene brings new parts: looked up once for each.
  if (!board_) {
    board_ = FindInScene<LevelController>();
    session_ = FindInScene<PlaySession>();
    counter_ = FindInScene<MovesCounter>();
    hints_ = FindInScene<HintController>();
    ui_ = FindInScene<UIController>();
    flow_ = FindInScene<GameController>();
  }
  LevelController* board = board_.Get();
  PlaySession* session = session_.Get();
  MovesCounter* moves = counter_.Get();
  if (!board || !session || !moves || !board->Model()) return;
  MovesCounter& counter = *moves;

  HintController* hints = hints_.Get();
  if (hints && hintsSetUp_.Get() != hints) {
    // Soak runs are the same run every time: the search runs on the frame loop, and the stars
    // it would cost are left for the ratings the run checks.
    hintsSetUp_ = hints;
    hints->charge = false;
    hints->SetSearch(MakeFrameHintSearch());
  }
  if (board->currentLevel != level_) {
    level_ = board->currentLevel;
    expected_.emplace(*board->Model());
    broken_ = false;
    reported_ = false;
    wait_ = pause;
  }

  if (counter.ShowUI() && showBest && !bestShown_ && hints && hints->BestOptimum() >= 0) {
    hints->ReplayBest();
    bestShown_ = board->Replaying();  // taken once the result window waits
  }
  if (counter.ShowUI() && !reported_) {
    reported_ = true;
    LevelData* record = SceneRecord();
    const int number = (record ? record->selectedLevel : 0) + 1;
    // The line promises the level is kept: a run killed right after it must find the save.
    engine::FileWriter::Flush();
    std::fprintf(out, "level %d: moves %d, stars %d, money %d\n", number, counter.MovesCount(),
                 counter.stars, record ? record->money : 0);
    // A browser has no exit code to wait for: this line says the run is over.
    if (const LevelsDatabase* levels = SceneLevels();
        levels && number == levels->LevelsCount() && !lastReported_) {
      lastReported_ = true;
      std::fprintf(out, "autoplay: played the last level (%d)\n", number);
    }
    std::fflush(out);
    return;
  }

  if (UIController* ui = ui_.Get(); ui && ui->menuPanel && ui->menuPanel->ActiveSelf()) {
    if (GameController* flow = flow_.Get()) flow->OnTapPerformed();
    return;
  }
  if (!hints || !board->AtRest() || counter.ShowUI()) return;
  if (wait_-- > 0) return;
  if (broken_ || !expected_) return;
  if (!(board->Model()->Cells() == expected_->board.Cells())) {
    engine::Log::Error("AutoPlayer: the board did not take the last move as the rules play it");
    broken_ = true;
    return;
  }
  const std::optional<GridPos> hinted = hints->ShownMove();
  if (!hinted) {
    hints->RequestHint();
    wait_ = pause;  // a watcher sees the hint before its slide
    return;
  }
  const GridPos d = *hinted;
  const MoveOutcome outcome = PlayMove(*expected_, d, session->MovesLeft() > 0);
  if (!outcome.Moved()) {
    engine::Log::Error(std::string("AutoPlayer: the hint's move ") + MoveLetter(d) +
                       " is refused: " + RefusalText(outcome.refusal));
    broken_ = true;
    return;
  }
  const Key key = d == GridPos::Right()  ? Key::Right
                  : d == GridPos::Left() ? Key::Left
                  : d == GridPos::Up()   ? Key::Up
                                         : Key::Down;
  engine::Engine::Current().Input().KeyDown(key);
  engine::Engine::Current().Input().KeyUp(key);
  wait_ = 0;  // the slide itself holds the next request back
}

}  // namespace railslide
