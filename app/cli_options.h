// The desktop's reader of the option table: CLI11, for its --help and --version.
#pragma once

#include <CLI/CLI.hpp>

#include "app/options.h"

namespace railslide {

inline void AddCliOptions(CLI::App& app, Options& o) {
  for (const OptionEntry& entry : OptionTable()) {
    CLI::Option* added = entry.flag ? app.add_flag(entry.name, o.*(entry.flag), entry.help)
                                    : app.add_option(entry.name, o.*(entry.value), entry.help)
                                          ->type_name(entry.typeName)
                                          ->capture_default_str();
    if (entry.hidden) added->group("");
  }
}

// After a parse: what the checks need to know beyond the values.
inline void NoteGivenOptions(const CLI::App& app, Options& o) {
  o.dataDirGiven = app.count("--data-dir") > 0;
  o.codeGiven = app.count("--code") > 0;
}

}  // namespace railslide
