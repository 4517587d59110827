// Fuzzes the preferences reader: no input may crash it, every dropped line is named, and what it
// keeps must come back unchanged through the file's own text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::PreferencesText first = engine::ParsePreferences(text);
  for (const std::string& problem : first.problems) {
    if (problem.rfind("line ", 0) != 0 || problem.size() > 200) std::abort();
  }
  const engine::PreferencesText second =
      engine::ParsePreferences(engine::FormatPreferences(first.entries));
  if (!second.problems.empty() || second.entries != first.entries) std::abort();
  return 0;
}
