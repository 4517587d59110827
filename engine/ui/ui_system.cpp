// Pointer routing for the interface toolkit.
#include "engine/ui/ui_system.h"

namespace engine {

void UiSystem::ProcessInput(const InputState& /*input*/) {}

}  // namespace engine
