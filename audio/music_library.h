// The music tracks the game knows, by the names level files and scenes use.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace railslide {

class MusicLibrary {
 public:
  static void Add(const std::string& name, engine::ClipPtr clip);
  // The track with this name, or nullptr.
  static engine::ClipPtr Find(const std::string& name);
  static bool Has(const std::string& name) { return Find(name) != nullptr; }
  static std::vector<std::string> Names();
  static void Clear();
};

}  // namespace railslide
