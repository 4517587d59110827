// The desktop's reader of the option table: CLI11, for its --help and --version.
#pragma once

#include <CLI/CLI.hpp>

#include "app/options.h"

namespace railslide {

inline void AddCliOptions(CLI::App& app, Options& o) {
  for (const OptionSpec& spec : OptionTable()) {
    CLI::Option* added = spec.flag ? app.add_flag(spec.name, o.*(spec.flag), spec.help)
                                   : app.add_option(spec.name, o.*(spec.value), spec.help)
                                         ->type_name(spec.typeName)
                                         ->capture_default_str();
    if (spec.hidden) added->group("");
  }
}

// After a parse: what the checks need to know beyond the values.
inline void NoteGivenOptions(const CLI::App& app, Options& o) {
  o.dataDirGiven = app.count("--data-dir") > 0;
  o.codeGiven = app.count("--code") > 0;
}

}  // namespace railslide
