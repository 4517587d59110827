// The music tracks the game knows, by the names level files and scenes use.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace railslide {

class MusicLibrary {
 public:
  static void Add(const std::string& name, engine::ClipPtr clip);
  // A track that exists but is still being made: Has and Names know it, Find gives nullptr.
  static void Declare(const std::string& name);
  // The track with this name, or nullptr (unknown, or not made yet).
  static engine::ClipPtr Find(const std::string& name);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
  static void Clear();
};

}  // namespace railslide
