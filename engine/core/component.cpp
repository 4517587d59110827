// Component activity, destruction and routines.
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {

// Only records the flag. NotifyActivity then works out whether the effective state changed, so
// enabling a component on an inactive node calls nothing yet.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Engine::Current().NotifyActivity(this);
}

// Inside a construction batch created_ is still false, so a component reads as inactive until its
// OnCreate is due.
bool Component::IsActiveAndEnabled() const {
  return created_ && enabled_ && !destroying_ && node_ && node_->ActiveInHierarchy() &&
         !node_->IsDestroying();
}

void Component::Destroy() {
  if (destroying_) return;
  Engine::Current().QueueDestroy(this);
}

// The warning may come before the component has a node, hence the "?" name.
RoutineHandle Component::StartRoutine(Routine routine) {
  if (!IsActiveAndEnabled()) {
    Log::Warning("A routine could not start: its component on '" +
                 (node_ ? node_->name : std::string("?")) + "' is inactive");
    return {};
  }
  return Engine::Current().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  Engine::Current().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  Engine::Current().Routines().StopAllFor(this);
}

}  // namespace engine
