// Alpha fades over Tween2::Float.
#include "engine/ui/ui_fade.h"

#include "engine/core/object.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/image.h"

namespace engine::Tween2 {

Tweener Fade(Image& image, float to, float seconds) {
  Handle<Image> h(&image);
  return Float(
      image, [h] { return h ? h->color.a : 0.0f; },
      [h](float a) {
        if (h) h->color.a = a;
      },
      to, seconds);
}

Tweener Fade(AlphaGroup& group, float to, float seconds) {
  Handle<AlphaGroup> h(&group);
  return Float(
      group, [h] { return h ? h->alpha : 0.0f; },
      [h](float a) {
        if (h) h->alpha = a;
      },
      to, seconds);
}

}  // namespace engine::Tween2
