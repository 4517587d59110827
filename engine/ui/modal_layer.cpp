// Registration of modal layers with the interface pass.
#include "engine/ui/modal_layer.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace engine {

void ModalLayer::OnEnable() {
  Engine::Current().Ui().PushModal(this);
}

void ModalLayer::OnDisable() {
  if (Engine* engine = Engine::CurrentOrNull()) engine->Ui().RemoveModal(this);
}

}  // namespace engine
