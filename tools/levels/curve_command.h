// railslide-levels curve: how a level file's chapters climb, and the levels that teach nothing.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "board/solver.h"

namespace CLI {
class App;
}

namespace railslide {

struct CurveOptions {
  std::string path;
  bool check = false;
  SolveLimits limits;
};

CLI::App* AddCurveCommand(CLI::App& app, CurveOptions& options);

// A line per level and per chapter on `out`; with --check every broken rule on `err` and exit 1.
int RunCurve(const CurveOptions& options, std::ostream& out, std::ostream& err);

struct ArrangeOptions {
  std::string path;                 // the levels as they were, chapters of 20
  std::vector<std::string> spares;  // per chapter of `path`, levels to replace its failures with
  std::vector<std::string> added;   // whole new chapters, after the others
  // Which chapter of `path` each chapter of the result is, from 1; empty keeps them in place.
  std::vector<int32_t> chapterOrder;
  int32_t order = 2;
  SolveLimits limits;
};

CLI::App* AddArrangeCommand(CLI::App& app, ArrangeOptions& options);

// The arranged file on `out`, what was replaced on `err`.
int RunArrange(const ArrangeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace railslide
