// Autoplay for demonstrations and soak runs: plays each level on the game's hints through the
// same key path a player uses, printing one line per finished level.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "board/move_step.h"
#include "engine/core/component.h"
#include "engine/core/types.h"

namespace railslide {

class GameController;
class HintController;
class LevelController;
class MovesCounter;
class PlaySession;
class UIController;
struct Level;

class AutoPlayer : public engine::Component {
 public:
  // Where the per-level lines go (stdout by default).
  std::FILE* out = stdout;
  // Frames to wait between moves, so a watcher can follow.
  int32_t pause = 6;
  // At the first level's result, replay the optimal line once (SHOW THE BEST).
  bool showBest = false;

  void OnCreate() override;
  void OnUpdate() override;
  // Before the swipe detector, so a key it presses is read in the same frame.
  int ExecutionOrder() const override { return -1000; }

 private:
  engine::Handle<LevelController> board_;
  engine::Handle<PlaySession> session_;
  engine::Handle<MovesCounter> counter_;
  engine::Handle<HintController> hints_;
  engine::Handle<UIController> ui_;
  engine::Handle<GameController> flow_;
  const Level* level_ = nullptr;
  engine::Handle<HintController> hintsSetUp_;  // the hints of the scene it last set up
  // The board as the moves pressed so far should leave it.
  std::optional<BoardState> expected_;
  bool broken_ = false;  // the board and the rules disagreed: stop pressing keys on this board
  bool reported_ = false;
  int32_t wait_ = 0;
  bool lastReported_ = false;
  bool bestShown_ = false;
};

}  // namespace railslide
