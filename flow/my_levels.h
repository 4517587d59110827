// "My levels": the levels a player made, kept between runs as name and code in my-levels.json
// beside the save.
#pragma once

#include <string>
#include <vector>

#include "board/level.h"

namespace railslide {

struct MadeLevel {
  std::string name;
  std::string code;
};

struct MyLevelsLoad {
  std::vector<MadeLevel> levels;
  std::string
      error;  // what was wrong with the file, and where its bytes were kept; empty when fine
};

class MyLevels {
 public:
  static std::string Path();
  // A missing file is an empty list. A damaged one is copied aside before anything replaces it,
  // and every entry that still reads is kept; the error names those that did not.
  static MyLevelsLoad Load();
  // Replaces the file atomically. Empty on success, else why not.
  static std::string Store(const std::vector<MadeLevel>& levels);

  // The list operations the editor's screen offers. Each stores the list; empty on success.
  // A level is added only once it passes the proof, so every kept code can be shared.
  static std::string Add(const std::string& name, const Level& level);
  static std::string Rename(size_t index, const std::string& name);
  static std::string Delete(size_t index);
};

}  // namespace railslide
