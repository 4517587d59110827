// Rail piece: graphic choice, turn and parent, appearing when lent and hiding once at level end.
#include "presentation/rails_behaviour.h"

#include "engine/core/node.h"
#include "engine/framework/animator.h"
#include "presentation/board_signals.h"

namespace railslide {

namespace {
// Shows one of four rail graphics at a given turn and plays the appear and hide triggers. The
// public Init forms meet in the private one, which clears the graphics, optionally changes the
// parent and then shows the new piece. OnEnable subscribes Hide to OnDisableEnvironment, and Hide
// or OnDisable withdraws it.
void SetActive(engine::Node* n, bool active) {
  if (n) n->SetActive(active);
}
}  // namespace

void RailsBehaviour::OnCreate() {
  animator = node().GetComponent<engine::Animator>();
  appearingParameter = engine::Animator::StringToHash("Appear");
  hideParameter = engine::Animator::StringToHash("Hide");
  currentRailsType = Rails::None;
}

void RailsBehaviour::OnEnable() {
  BoardSignals::OnDisableEnvironment.Add(this, &RailsBehaviour::Hide);
  if (animator) animator->SetTrigger(appearingParameter);
}

void RailsBehaviour::OnDisable() {
  DeactivateRailsGraphics();
  BoardSignals::OnDisableEnvironment.Remove(this, &RailsBehaviour::Hide);
}

RailsBehaviour* RailsBehaviour::Init(Rails railsType, engine::WorldPoint rotation) {
  return Init(railsType, rotation, nullptr, false);
}

RailsBehaviour* RailsBehaviour::Init(Rails railsType, engine::WorldPoint rotation,
                                     engine::Node* parrent) {
  // The flag is needed because nullptr is a valid parent here, the scene root, and cannot also
  // mean "keep the parent".
  return Init(railsType, rotation, parrent, true);
}

RailsBehaviour* RailsBehaviour::Init(Rails railsType, engine::WorldPoint rotation,
                                     engine::Node* parrent, bool reinitParrent) {
  // Clearing first keeps at most one graphic on when a piece changes type, for example from
  // Straight to Turn.
  DeactivateRailsGraphics();
  if (reinitParrent) node().SetParent(parrent, true);
  currentRailsType = railsType;
  if (railsType != Rails::None) {
    ActivateRailsGraphics(railsType);
    // The rotation is in world space and is set after the parent, so a turned parent does not add
    // to it.
    node().SetEulerAngles(rotation);
  }
  return this;
}

void RailsBehaviour::DeactivateRailsGraphics() {
  SetActive(cross3Ref, false);
  SetActive(cross4Ref, false);
  SetActive(straightRef, false);
  SetActive(turnRef, false);
}

void RailsBehaviour::ActivateRailsGraphics(Rails railsType) {
  switch (railsType) {
    case Rails::Cross3:
      SetActive(cross3Ref, true);
      break;
    case Rails::Cross4:
      SetActive(cross4Ref, true);
      break;
    case Rails::Straight:
      SetActive(straightRef, true);
      break;
    case Rails::Turn:
      SetActive(turnRef, true);
      break;
    case Rails::None:
      break;
  }
}

void RailsBehaviour::Hide() {
  if (animator) animator->SetTrigger(hideParameter);
  BoardSignals::OnDisableEnvironment.Remove(this, &RailsBehaviour::Hide);
}

}  // namespace railslide
