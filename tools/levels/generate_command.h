// railslide-levels generate: new levels with proven optima, in the level file's format.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "board/generator.h"
#include "board/level.h"

namespace CLI {
class App;
}

namespace railslide {

struct GenerateOptions {
  std::string size = "5x5";
  std::string optimum;
  std::string tracks = "level-a,level-b,level-c,level-d";
  GenerateRequest request;
};

CLI::App* AddGenerateCommand(CLI::App& app, GenerateOptions& options);

// Levels on `out` as a level file, the optimum and score table on `err`. Nothing on `out` when
// the request cannot be met.
int RunGenerate(GenerateOptions& options, std::ostream& out, std::ostream& err);

// The level file's own layout: one level per block, rows one under the other. The order is
// written from the second on, ids where a level has one.
std::string LevelsFileText(const std::vector<Level>& levels, int32_t order = 1);

}  // namespace railslide
