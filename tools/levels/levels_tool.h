// The level designers' tool as a function over streams, so tests can run it in-process.
#pragma once

#include <iosfwd>

namespace railslide {

// railslide-levels validate|solve|inspect|generate|code|decode ...; returns the process exit code.
int RunLevelsTool(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace railslide
