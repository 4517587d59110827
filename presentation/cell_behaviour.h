// One board slot: its look, its attachments (prop, gold bar, mine), its rails object and its slide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "board/level.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/types.h"

namespace engine {
class Animator;
class Material;
class MeshRenderer;
class Node;
class ObjectPool;
}  // namespace engine

namespace railslide {

class GoldItemBehaviour;
class RailsBehaviour;

// A cell never stores its grid index: it is wherever its node stands, so the grid and the nodes
// cannot disagree. The ground face must sit on a child node of the cell, since the cell switches
// that node on and off.
class CellBehaviour : public engine::Component {
 public:
  using ExtraProperty = railslide::ExtraProperty;

  // --- authored ---
  engine::MeshRenderer* meshRenderer = nullptr;
  RailsBehaviour* railsBehaviourRef = nullptr;
  engine::Node* TileMovableObject = nullptr;
  engine::Node* TileStaticObject = nullptr;
  std::shared_ptr<engine::Material> groundMaterial;
  std::shared_ptr<engine::Material> pathMaterial;
  std::shared_ptr<engine::Material> invisibleMaterial;

  // --- runtime ---
  // The gold bar fetched for this cell; empty unless the cell carries gold.
  engine::Handle<GoldItemBehaviour> goldItemRef;

  // The cell last initialised as Empty.
  static inline engine::Handle<CellBehaviour> emptyCell;

  CellType Type() const { return type; }
  bool IsMine() const { return extraProperty == ExtraProperty::Mine; }
  bool HasGoldBar() const { return extraProperty == ExtraProperty::Gold; }
  bool IsMovable() const;
  engine::GridPos IndexPosition() const;
  engine::WorldPoint Position() const;

  // Without an empty cell the read gives (-1, -1), a slot off every board, and the write does
  // nothing.
  static engine::GridPos EmptyCellPosition();
  static void SetEmptyCellPosition(engine::GridPos p);

  void Init(CellType cellType, ExtraProperty extraProp, const Level* levelRef);
  void Move(engine::GridPos direction, std::function<void()> onComplete);
  // Called by the move animation at its end.
  void OnMovementComplete();
  void UpdateRailsObject(Rails type, engine::WorldPoint rotation);
  void PlayFinalAnimation();
  void PlayUnderMineAnimation();
  void EnableRenderer();
  void DisableRenderer();
  void HighlightGoldItem();

  void OnCreate() override;
  void OnDisable() override;

 private:
  int32_t GetMoveParameter(engine::GridPos direction) const;
  engine::Routine DelayedResetPosition();
  void DisableRailObject();
  void SetTrigger(int32_t id);
  void SetGroundFaceActive(bool active);
  engine::ObjectPool* Pool(engine::Handle<engine::ObjectPool>& slot, const char* name);

  engine::Animator* animator = nullptr;
  CellType type = CellType::Empty;
  ExtraProperty extraProperty = ExtraProperty::Normal;
  int32_t finalAnimationParameter = 0;
  int32_t moveLeftParameter = 0;
  int32_t moveRightParameter = 0;
  int32_t moveUpParameter = 0;
  int32_t moveDownParameter = 0;
  const Level* level = nullptr;
  engine::WorldPoint finalPosition{0, 0, 0};
  engine::Handle<engine::ObjectPool> movableEnvironmentPool;
  engine::Handle<engine::ObjectPool> goldItemsPool;
  engine::Handle<engine::ObjectPool> minesPool;
  std::function<void()> onMoveCompleteAction;
};

}  // namespace railslide
