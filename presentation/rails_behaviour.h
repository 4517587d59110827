// One rail piece: shows one of four graphics at a turn, appears when lent and hides at level end.
#pragma once

#include <cstdint>

#include "board/level.h"
#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {
class Animator;
class Node;
}  // namespace engine

namespace railslide {

class RailsBehaviour : public engine::Component {
 public:
  // --- authored: the four graphics, at most one of them on ---
  engine::Node* cross3Ref = nullptr;
  engine::Node* cross4Ref = nullptr;
  engine::Node* straightRef = nullptr;
  engine::Node* turnRef = nullptr;

  Rails currentRailsType = Rails::None;

  // Shows `railsType` at the world rotation `rotation` (left as it is for None); the parent stays.
  RailsBehaviour* Init(Rails railsType, engine::WorldPoint rotation);
  // As above, after moving the object under `parrent` (nullptr: the scene root), keeping its
  // world placement.
  RailsBehaviour* Init(Rails railsType, engine::WorldPoint rotation, engine::Node* parrent);
  void DeactivateRailsGraphics();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  RailsBehaviour* Init(Rails railsType, engine::WorldPoint rotation, engine::Node* parrent,
                       bool reinitParrent);
  void ActivateRailsGraphics(Rails railsType);
  void Hide();

  engine::Animator* animator = nullptr;
  int32_t appearingParameter = 0;
  int32_t hideParameter = 0;
};

}  // namespace railslide
