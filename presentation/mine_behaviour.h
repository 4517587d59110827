// A tunnel mouth: a prop that fills one of the two class-wide mine slots and turns towards the
// rails.
#pragma once

#include "engine/core/object.h"
#include "engine/core/types.h"
#include "presentation/environment_behaviour.h"

namespace railslide {

class CellBehaviour;

// The board reads a level's two mines only through the slots, so the "MineObject" pool must lend
// the same two objects for every level (it lends its first inactive objects in creation order).
class MineBehaviour : public EnvironmentBehaviour {
 public:
  // Filled by the first two mines created; a slot whose mine died reads empty and is taken by
  // the next mine created. Mines never clear a slot.
  static inline engine::Handle<MineBehaviour> mineOneRef;
  static inline engine::Handle<MineBehaviour> mineTwoRef;

  // An empty slot gives (-1, -1), a slot off every board.
  static engine::GridPos FirstMineIndex();
  static engine::GridPos SecondMineIndex();
  engine::GridPos IndexPosition() const;
  void Init(CellBehaviour* cellBehaviourRef);
  // Local rotation, Euler degrees; at zero the mouth faces -z (grid down).
  void UpdateRotation(engine::WorldPoint rotation);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnEnvironmentHide();

  engine::Handle<CellBehaviour> cellRef;
};

}  // namespace railslide
