// railslide-levels: validate, solve, inspect and generate level files.
#include <iostream>

#include "engine/core/log.h"
#include "tools/levels/levels_tool.h"

int main(int argc, char** argv) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  return railslide::RunLevelsTool(argc, argv, std::cin, std::cout, std::cerr);
}
