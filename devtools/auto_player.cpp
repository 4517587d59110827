// The autoplayer asks the game's hint for each move and presses its arrow key; the board handles
// it as a swipe, so every run also checks the hints from every board it passes.
#include "devtools/auto_player.h"

#include "board/hint.h"
#include "board/level_controller.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "flow/game_controller.h"
#include "flow/hint_controller.h"
#include "flow/moves_counter.h"
#include "flow/ui_controller.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

using engine::GridPos;
using engine::Key;

void AutoPlayer::OnCreate() { node().KeepAcrossLoads(); }

void AutoPlayer::OnUpdate() {
  LevelController* board = LevelController::Instance();
  if (!board || !board->Model() || !board->movesCounter) return;
  MovesCounter& counter = *board->movesCounter;

  HintController* hints = HintController::Instance();
  if (hints && hintsSetUp_.Get() != hints) {
    // Soak runs are the same run every time: the search runs on the frame loop, and the stars
    // it would cost are left for the ratings the run checks.
    hintsSetUp_ = hints;
    hints->charge = false;
    hints->SetSearch(MakeFrameHintSearch());
  }
  if (board->currentLevel != level_) {
    level_ = board->currentLevel;
    reported_ = false;
    wait_ = pause;
  }

  if (counter.showUI && !reported_) {
    reported_ = true;
    ++finished_;
    LevelData* record = board->saveScript ? board->saveScript->levelData.Get() : nullptr;
    std::fprintf(out, "level %d: moves %d, stars %d, money %d\n", (record ? record->selectedLevel : 0) + 1,
                 static_cast<int>(counter.movesCount), counter.stars, record ? record->money : 0);
    std::fflush(out);
    return;
  }

  if (UIController* ui = UIController::Instance(); ui && ui->menuPanel && ui->menuPanel->ActiveSelf()) {
    if (GameController* flow = GameController::Instance()) flow->OnTapPerformed();
    return;
  }
  if (!hints || !board->isTouchActive || counter.showUI) return;
  if (wait_-- > 0) return;
  const std::optional<GridPos> hinted = hints->ShownMove();
  if (!hinted) {
    hints->RequestHint();
    wait_ = pause;  // a watcher sees the hint before its slide
    return;
  }
  const GridPos d = *hinted;
  const Key key = d == GridPos::Right() ? Key::Right : d == GridPos::Left() ? Key::Left : d == GridPos::Up() ? Key::Up : Key::Down;
  engine::Engine::Current().Input().KeyDown(key);
  engine::Engine::Current().Input().KeyUp(key);
  wait_ = pause;
}

}  // namespace railslide
