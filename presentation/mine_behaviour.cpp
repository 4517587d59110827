// Tunnel mouth: the two class-wide slots, its turn, and making its cell close with it.
#include "presentation/mine_behaviour.h"

#include "engine/core/node.h"
#include "engine/framework/animator.h"
#include "presentation/board_signals.h"
#include "presentation/cell_behaviour.h"

namespace railslide {

using engine::GridPos;

namespace {
// Keeps the level's two mines reachable through two static handles and closes each mine together
// with the cell beneath it. The cell passes itself to Init, and OnEnvironmentHide later uses that
// handle to start the cell's closing animation.
constexpr GridPos kNoSlot{-1, -1};
}  // namespace

void MineBehaviour::OnCreate() {
  EnvironmentBehaviour::OnCreate();
  // With both slots held by live mines, a further mine is left out of them.
  if (!mineOneRef) {
    mineOneRef = this;
  } else if (!mineTwoRef) {
    mineTwoRef = this;
  }
}

void MineBehaviour::OnEnable() {
  StartRoutine(DelayedAppearingAnimation());
  BoardSignals::OnDisableEnvironment.Add(this, &MineBehaviour::OnEnvironmentHide);
}

void MineBehaviour::OnDisable() {
  BoardSignals::OnDisableEnvironment.Remove(this, &MineBehaviour::OnEnvironmentHide);
}

void MineBehaviour::OnDestroy() {
  BoardSignals::OnDisableEnvironment.Remove(this, &MineBehaviour::OnEnvironmentHide);
}

GridPos MineBehaviour::FirstMineIndex() {
  MineBehaviour* mine = mineOneRef.Get();
  return mine ? mine->IndexPosition() : kNoSlot;
}

GridPos MineBehaviour::SecondMineIndex() {
  MineBehaviour* mine = mineTwoRef.Get();
  return mine ? mine->IndexPosition() : kNoSlot;
}

GridPos MineBehaviour::IndexPosition() const {
  return engine::WorldToSlot(node().Position());
}

void MineBehaviour::Init(CellBehaviour* cellBehaviourRef) {
  cellRef = cellBehaviourRef;
}

void MineBehaviour::UpdateRotation(engine::WorldPoint rotation) {
  node().SetLocalEulerAngles(rotation);
}

void MineBehaviour::OnEnvironmentHide() {
  if (animator) animator->SetTrigger(hideParameter);
  if (CellBehaviour* cell = cellRef.Get()) cell->PlayUnderMineAnimation();
}

}  // namespace railslide
