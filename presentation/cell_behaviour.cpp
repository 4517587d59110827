// The cell tile: look and attachments per level, the one-cell slide and the closing animation.
#include "presentation/cell_behaviour.h"

#include <utility>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/framework/animator.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/player_options.h"
#include "engine/render/mesh_renderer.h"
#include "presentation/board_signals.h"
#include "presentation/gold_item_behaviour.h"
#include "presentation/mine_behaviour.h"
#include "presentation/rails_behaviour.h"

namespace railslide {

using engine::GridPos;
using engine::WorldPoint;

namespace {
// Turns one pooled board object into an empty, fixed or sliding slot and drives its animations.
// Init resets the cell, dresses it by type, borrows a prop, gold bar or mine from the pools and
// reports gold and mines to the LevelController. A slide starts in Move, which fires a trigger and
// stores the target and the callback, and ends in OnMovementComplete, which runs the callback and
// snaps the node to its slot a frame later. The level-end events reach the cell through
// subscriptions that Init adds and OnDisable withdraws. The static emptyCell is shared by the
// whole class.
constexpr GridPos kNoSlot{-1, -1};
}  // namespace

void CellBehaviour::OnCreate() {
  animator = node().GetComponent<engine::Animator>();
  finalAnimationParameter = engine::Animator::StringToHash("Final");
  moveLeftParameter = engine::Animator::StringToHash("MoveLeft");
  moveRightParameter = engine::Animator::StringToHash("MoveRight");
  moveUpParameter = engine::Animator::StringToHash("MoveUp");
  moveDownParameter = engine::Animator::StringToHash("MoveDown");
  movableEnvironmentPool = engine::ObjectPool::Find("MovableEnvironment");
  goldItemsPool = engine::ObjectPool::Find("GoldItem");
  minesPool = engine::ObjectPool::Find("MineObject");
}

// Pools may be built after the cell pool has made its copies; a pool missed at creation is
// looked up again when first needed.
engine::ObjectPool* CellBehaviour::Pool(engine::Handle<engine::ObjectPool>& slot,
                                        const char* name) {
  // The handle is tested on each call, so a pool that has died since is looked up again too. The
  // result is null when no pool has that name.
  if (!slot) slot = engine::ObjectPool::Find(name);
  return slot.Get();
}

// A gold bar or a mine pins its cell: a Rails cell with Gold answers false, the same cell with
// Normal answers true.
bool CellBehaviour::IsMovable() const {
  return (type == CellType::Movable || type == CellType::Rails) &&
         extraProperty == ExtraProperty::Normal;
}

// Computed from the node on each call, so the answer follows the node and changes as soon as
// SetPosition moves it.
GridPos CellBehaviour::IndexPosition() const {
  return engine::WorldToSlot(node().Position());
}

WorldPoint CellBehaviour::Position() const {
  return node().Position();
}

GridPos CellBehaviour::EmptyCellPosition() {
  CellBehaviour* cell = emptyCell.Get();
  return cell ? cell->IndexPosition() : kNoSlot;
}

void CellBehaviour::SetEmptyCellPosition(GridPos p) {
  if (CellBehaviour* cell = emptyCell.Get()) cell->node().SetPosition(engine::SlotToWorld(p));
}

void CellBehaviour::Init(CellType cellType, ExtraProperty extraProp, const Level* levelRef) {
  // Withdrawing first keeps a cell registered once even if it is initialised twice in a row.
  BoardSignals::OnFinalAnimation.Remove(this, &CellBehaviour::PlayFinalAnimation);
  BoardSignals::OnFinalAnimation.Add(this, &CellBehaviour::PlayFinalAnimation);
  node().SetLocalScale({1, 1, 1});
  type = cellType;
  extraProperty = extraProp;
  level = levelRef;
  goldItemRef.Reset();

  SetGroundFaceActive(true);
  if (railsBehaviourRef) railsBehaviourRef->node().SetActive(true);

  const WorldPoint noTurn{0, 0, 0};
  switch (cellType) {
    case CellType::Empty:
      if (railsBehaviourRef) railsBehaviourRef->Init(Rails::None, noTurn);
      if (meshRenderer) meshRenderer->material = invisibleMaterial;
      if (TileMovableObject) TileMovableObject->SetActive(false);
      if (TileStaticObject) TileStaticObject->SetActive(true);
      emptyCell = this;
      break;
    case CellType::Movable:
    case CellType::Rails:
      if (railsBehaviourRef) railsBehaviourRef->Init(Rails::None, noTurn, &node());
      if (TileMovableObject) TileMovableObject->SetActive(true);
      if (TileStaticObject) TileStaticObject->SetActive(false);
      if (meshRenderer) meshRenderer->material = pathMaterial;
      if (cellType == CellType::Rails) {
        BoardSignals::OnDisableEnvironment.Remove(this, &CellBehaviour::DisableRailObject);
        BoardSignals::OnDisableEnvironment.Add(this, &CellBehaviour::DisableRailObject);
      }
      break;
    case CellType::Static:
      if (railsBehaviourRef) railsBehaviourRef->Init(Rails::None, noTurn);
      if (meshRenderer) meshRenderer->material = groundMaterial;
      if (TileMovableObject) TileMovableObject->SetActive(false);
      if (TileStaticObject) TileStaticObject->SetActive(true);
      if (engine::ObjectPool* props = Pool(movableEnvironmentPool, "MovableEnvironment")) {
        if (engine::Node* prop = props->Take(Position())) {
          prop->SetParent(&node(), true);
          const int32_t k = engine::Random::Range(0, 4);
          prop->SetLocalEulerAngles({0, static_cast<float>(90 * k), 0});
        }
      }
      break;
  }

  if (extraProp == ExtraProperty::Gold) {
    if (engine::ObjectPool* gold = Pool(goldItemsPool, "GoldItem")) {
      goldItemRef = gold->Take<GoldItemBehaviour>(Position());
    }
  }
  if (extraProp == ExtraProperty::Mine) {
    if (engine::ObjectPool* mines = Pool(minesPool, "MineObject")) {
      if (MineBehaviour* mine = mines->Take<MineBehaviour>(Position())) mine->Init(this);
    }
    SetGroundFaceActive(false);
    if (railsBehaviourRef) railsBehaviourRef->node().SetActive(false);
  }
}

void CellBehaviour::Move(GridPos direction, std::function<void()> onComplete) {
  // With reduced motion a slide takes half its time.
  if (animator) animator->speed = engine::PlayerOptions::ReducedMotion() ? 2.0f : 1.0f;
  SetTrigger(GetMoveParameter(direction));
  finalPosition =
      Position() + WorldPoint(static_cast<float>(direction.x), 0, static_cast<float>(direction.y));
  onMoveCompleteAction = std::move(onComplete);
}

void CellBehaviour::OnMovementComplete() {
  if (onMoveCompleteAction) {
    // Held aside while it runs, since it may start the next move, which stores a new one; put
    // back if it did not. Swapping, unlike a copy, allocates nothing.
    std::function<void()> action;
    action.swap(onMoveCompleteAction);
    action();
    if (!onMoveCompleteAction) onMoveCompleteAction.swap(action);
  }
  // Started after the callback, so code in the callback still sees the node where it was before
  // the snap.
  StartRoutine(DelayedResetPosition());
}

engine::Routine CellBehaviour::DelayedResetPosition() {
  co_await engine::NextFrame();
  // Rounding to the slot removes any drift, so small errors cannot add up over many moves. The
  // target is read after the wait, so a Move begun on this cell in between decides where it lands.
  node().SetPosition(engine::SlotToWorld(engine::WorldToSlot(finalPosition)));
}

// Whatever is not left, right or up counts as down, including a zero direction.
int32_t CellBehaviour::GetMoveParameter(GridPos direction) const {
  if (direction == GridPos::Left()) return moveLeftParameter;
  if (direction == GridPos::Right()) return moveRightParameter;
  if (direction == GridPos::Up()) return moveUpParameter;
  return moveDownParameter;
}

void CellBehaviour::UpdateRailsObject(Rails railsType, WorldPoint rotation) {
  if (railsBehaviourRef) railsBehaviourRef->Init(railsType, rotation);
}

void CellBehaviour::PlayFinalAnimation() {
  SetTrigger(finalAnimationParameter);
  BoardSignals::OnFinalAnimation.Remove(this, &CellBehaviour::PlayFinalAnimation);
}

// The face was switched off for the mine, so it comes back on with the invisible material for the
// closing animation. PlayFinalAnimation also withdraws the cell from OnFinalAnimation, so a later
// broadcast does not fire the trigger a second time.
void CellBehaviour::PlayUnderMineAnimation() {
  if (meshRenderer) meshRenderer->material = invisibleMaterial;
  SetGroundFaceActive(true);
  PlayFinalAnimation();
}

void CellBehaviour::EnableRenderer() {
  SetGroundFaceActive(true);
}

void CellBehaviour::DisableRenderer() {
  SetGroundFaceActive(false);
}

void CellBehaviour::HighlightGoldItem() {
  if (GoldItemBehaviour* gold = goldItemRef.Get()) gold->HighlightItem();
}

void CellBehaviour::DisableRailObject() {
  BoardSignals::OnDisableEnvironment.Remove(this, &CellBehaviour::DisableRailObject);
}

void CellBehaviour::OnDisable() {
  BoardSignals::OnFinalAnimation.Remove(this, &CellBehaviour::PlayFinalAnimation);
  BoardSignals::OnDisableEnvironment.Remove(this, &CellBehaviour::DisableRailObject);
}

void CellBehaviour::SetTrigger(int32_t id) {
  if (animator) animator->SetTrigger(id);
}

void CellBehaviour::SetGroundFaceActive(bool active) {
  if (meshRenderer) meshRenderer->node().SetActive(active);
}

}  // namespace railslide
