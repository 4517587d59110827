// Autoplay for demonstrations and soak runs: solves each level and plays it through the same
// key path a player uses, printing one line per finished level.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>

#include "board/move_step.h"
#include "engine/core/component.h"
#include "engine/core/types.h"

namespace railslide {

struct Level;

class AutoPlayer : public engine::Component {
 public:
  // Where the per-level lines go (stdout by default).
  std::FILE* out = stdout;
  // Frames to wait between moves, so a watcher can follow.
  int32_t pause = 6;

  void OnCreate() override;
  void OnUpdate() override;
  // Before the swipe detector, so a key it presses is read in the same frame.
  int ExecutionOrder() const override { return -1000; }

 private:
  const Level* level_ = nullptr;
  std::deque<engine::GridPos> moves_;
  // The board as the moves pressed so far should leave it.
  std::optional<BoardState> expected_;
  bool reported_ = false;
  int32_t wait_ = 0;
  bool lastReported_ = false;
};

}  // namespace railslide
