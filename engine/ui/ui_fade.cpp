// Alpha fades over Tween2::Float.
#include "engine/ui/ui_fade.h"

#include "engine/core/object.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/image.h"

namespace engine::Tween2 {

// Starts fades by handing Float the component and its alpha field; the image's other colour
// channels are not passed on.
Tweener Fade(Image& image, float to, float seconds) {
  return Float(image, image.color.a, to, seconds);
}

Tweener Fade(AlphaGroup& group, float to, float seconds) {
  return Float(group, group.alpha, to, seconds);
}

}  // namespace engine::Tween2
