// The first-time showing of the swipe, the gold bar and the tunnel.
#include "content/teaching.h"

#include <cmath>

#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "board/solver.h"
#include "content/content.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/framework/player_options.h"

namespace railslide {

namespace {

using engine::GridPos;
using engine::WorldPoint;

// The first level of the campaign holding a tile with this extra, or -1.
int32_t FirstWith(ExtraProperty extra) {
  const auto& levels = GameLevels().levels;
  for (size_t i = 0; i < levels.size(); ++i) {
    for (const auto& column : levels[i].extraProps) {
      for (const int32_t v : column.ints) {
        if (v == static_cast<int32_t>(extra)) return static_cast<int32_t>(i);
      }
    }
  }
  return -1;
}

float Turn(GridPos d) {
  return d == GridPos::Right()  ? 90.0f
         : d == GridPos::Left() ? 270.0f
         : d == GridPos::Down() ? 180.0f
                                : 0.0f;
}

WorldPoint Lerp(WorldPoint a, WorldPoint b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Where the tour stands at `t` from 0 to 1, at even speed between its points.
WorldPoint Along(const std::vector<WorldPoint>& points, float t) {
  if (points.size() < 2) return points.empty() ? WorldPoint{} : points.front();
  const float scaled = t * static_cast<float>(points.size() - 1);
  const auto at = std::min(static_cast<size_t>(scaled), points.size() - 2);
  return Lerp(points[at], points[at + 1], scaled - static_cast<float>(at));
}

}  // namespace

void Teaching::Hide() {
  if (swipeMarker) swipeMarker->SetActive(false);
  if (tourMarker) tourMarker->SetActive(false);
}

void Teaching::Begin(const Level* level) {
  level_ = level;
  mode_ = Mode::Off;
  next_ = Mode::Off;
  time_ = 0;
  Hide();
  const auto& levels = GameLevels().levels;
  const LevelController* controller = board.Get();
  if (!level || levels.empty() || level < levels.data() || level >= levels.data() + levels.size())
    return;  // the daily puzzle, a shared level: the campaign teaches
  const auto index = static_cast<int32_t>(level - levels.data());
  const BoardModel* model = controller->Model();
  if (!model || !model->EmptyCellPosition()) return;
  if (index == 0) {
    if (engine::Preferences::GetInt(kSwipeTaughtKey, 0) == 1) return;
    const SolveResult solved = Solve(*model, SolveLimits{100'000});
    if (solved.status != SolveStatus::Solved || solved.moves.empty()) return;
    direction_ = solved.moves.front();
    tile_ = *model->EmptyCellPosition() - direction_;
    // The swipe is shown at once, under the tap-to-play overlay too: its first press can be
    // the swipe itself.
    mode_ = Mode::Swipe;
    return;
  } else if (index == FirstWith(ExtraProperty::Gold)) {
    tour_ = {engine::SlotToWorld(model->Start())};
    for (int32_t i = 0; i < model->SlotCount(); ++i) {
      if (model->At(model->SlotAt(i)).HasGoldBar())
        tour_.push_back(engine::SlotToWorld(model->SlotAt(i)));
    }
    tour_.push_back(engine::SlotToWorld(model->Finish()));
    next_ = Mode::Tour;
  } else if (index == FirstWith(ExtraProperty::Mine) && model->FirstMineIndex() &&
             model->SecondMineIndex()) {
    const WorldPoint a = engine::SlotToWorld(*model->FirstMineIndex());
    const WorldPoint b = engine::SlotToWorld(*model->SecondMineIndex());
    // Down into one mouth, along under the ground, up out of the other.
    tour_ = {a, {a.x, -0.8f, a.z}, {b.x, -0.8f, b.z}, b};
    next_ = Mode::Tour;
  }
  if (next_ != Mode::Off) mode_ = Mode::Waiting;
}

void Teaching::OnUpdate() {
  const LevelController* controller = board.Get();
  if (!controller) return;
  if (controller->currentLevel != level_) Begin(controller->currentLevel);
  if (mode_ == Mode::Off) return;
  // Shown once the player can act: the tap-to-play overlay is closed.
  if (mode_ == Mode::Waiting) {
    if (overlay && overlay->ActiveInHierarchy()) return;
    mode_ = next_;
    time_ = 0;
  }
  const bool still = engine::PlayerOptions::ReducedMotion();
  time_ += engine::Time::deltaTime();
  if (mode_ == Mode::Swipe) {
    if (!swipeMarker) return;
    if (controller->session && controller->session->MovesUsed() > 0) {
      mode_ = Mode::Off;
      Hide();
      engine::Preferences::SetInt(kSwipeTaughtKey, 1);
      return;
    }
    // From the tile to the empty slot, a pause, and again; standing halfway when still.
    const float phase = std::fmod(time_, kSwipeSeconds) / kSwipeSeconds;
    const float t = still ? 0.5f : std::min(1.0f, phase / 0.7f);
    const WorldPoint from = engine::SlotToWorld(tile_);
    swipeMarker->SetPosition(Lerp(from, engine::SlotToWorld(tile_ + direction_), t));
    swipeMarker->SetEulerAngles({0, Turn(direction_), 0});
    swipeMarker->SetActive(true);
    return;
  }
  if (!tourMarker || time_ >= kTourSeconds) {
    mode_ = Mode::Off;
    Hide();
    return;
  }
  // Still: the marker stands where the idea is, the gold bar or the far mouth.
  const WorldPoint at = still ? tour_[tour_.size() > 2 ? tour_.size() / 2 : tour_.size() - 1]
                              : Along(tour_, time_ / kTourSeconds);
  tourMarker->SetPosition(at);
  tourMarker->SetActive(at.y > -0.4f);
}

}  // namespace railslide
