// Fades of image alpha and group alpha, as tweens of the second tweening facade.
#pragma once

#include "engine/framework/sequence.h"

namespace engine {

class Image;
class AlphaGroup;

namespace Tween2 {
// Tweens the alpha from its value when the tween starts to `to` over `seconds` of game time,
// keeping the colour. The tween dies with the component. Append to sequences like any tween.
Tweener Fade(Image& image, float to, float seconds);
Tweener Fade(AlphaGroup& group, float to, float seconds);
}  // namespace Tween2

}  // namespace engine
