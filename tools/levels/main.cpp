// railslide-levels: validate, solve and inspect level files.
#include <iostream>

#include "engine/core/log.h"
#include "tools/levels/levels_tool.h"

int main(int argc, char** argv) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
  return railslide::RunLevelsTool(argc, argv, std::cin, std::cout, std::cerr);
}
