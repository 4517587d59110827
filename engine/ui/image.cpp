// Picture names.
#include "engine/ui/image.h"

#include <array>

namespace engine {

// Looks a picture name up in a fixed list; the match is exact and case-sensitive.
bool Image::IsKnownPicture(std::string_view name) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "", "rect", "rounded", "circle", "ring", "star", "gear", "arrow", "lock", "check"};
  for (std::string_view n : kNames) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace engine
