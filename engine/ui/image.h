// A picture filling its rectangle: a flat rectangle or one of the procedural shapes.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace engine {

// `picture` names a shape the backend draws procedurally, anti-aliased at any size:
//   "" or "rect"  flat rectangle          "rounded"  rounded rectangle (see `roundness`)
//   "circle"      disc                    "ring"     circle outline
//   "star"        five-pointed star       "gear"     cog wheel
//   "arrow"       arrow pointing right (turn the node for other directions)
//   "lock"        padlock                 "check"    tick mark
// Unknown names draw as a flat rectangle.
class Image : public Graphic {
 public:
  std::string picture;
  float roundness = 0.3f;  // "rounded": corner radius as a share of half the shorter side

  static bool IsKnownPicture(std::string_view name);
};

}  // namespace engine
