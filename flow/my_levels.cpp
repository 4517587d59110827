// Reading and writing my-levels.json: {"version": 1, "levels": [{"name": ..., "code": ...}]}.
#include "flow/my_levels.h"

#include <nlohmann/json.hpp>

#include "board/level_code.h"
#include "board/level_proof.h"
#include "engine/core/data_folder.h"
#include "engine/core/files.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "flow/versioned_json_file.h"

namespace railslide {

namespace {

// Keeps the player's levels as name and code pairs in one JSON file, which is read and rewritten
// whole for every change. Load gathers the entries that pass the name and code checks and reports
// the rest in one error string; Add, Rename and Delete load that list, change it in memory and
// hand it to Store. No list is held between calls, so an index means a position in what Load
// returns at that moment.
constexpr uint64_t kMaxBytes = 4 << 20;
constexpr size_t kMaxName = 40;

// Returns the reason a name is refused, or an empty string when it passes. Length is counted in
// bytes, so 20 two-byte UTF-8 characters already fill the 40.
std::string CheckName(const std::string& name) {
  if (name.empty()) return "a level needs a name";
  if (name.size() > kMaxName) return "a level's name has at most 40 bytes";
  return {};
}

}  // namespace

std::string MyLevels::Path() {
  return engine::DataFolder::Path() + "/my-levels.json";
}

MyLevelsLoad MyLevels::Load() {
  MyLevelsLoad result;
  const std::string path = Path();
  VersionedJsonRead read =
      ReadVersionedJson(path, "levels", nlohmann::json::value_t::array, kMaxBytes);
  std::string& fault = read.fault;
  if (read.body) {
    const nlohmann::json& levels = *read.body;
    for (size_t i = 0; i < levels.size(); ++i) {
      const auto& entry = levels[i];
      const std::string where = "level " + std::to_string(i + 1);
      if (!entry.is_object() || !entry.contains("name") || !entry.contains("code") ||
          !entry.at("name").is_string() || !entry.at("code").is_string()) {
        fault += (fault.empty() ? "" : "; ") + where + " needs a \"name\" and a \"code\"";
        continue;
      }
      MadeLevel made{entry.at("name").get<std::string>(), entry.at("code").get<std::string>()};
      std::string wrong = CheckName(made.name);
      if (wrong.empty()) {
        const LevelDecodeResult decoded = DecodeLevel(made.code);
        if (!decoded.level) wrong = decoded.error;
      }
      if (!wrong.empty()) {
        fault += (fault.empty() ? "" : "; ") + where + " (\"" + engine::JsonShown(made.name) +
                 "\"): " + wrong;
        continue;
      }
      result.levels.push_back(std::move(made));
    }
  }
  if (!fault.empty()) {
    const std::string kept = std::to_string(result.levels.size()) + " levels read";
    if (ReportFileFault(path, read, kept, &result.error)) Store(result.levels);
  }
  return result;
}

std::string MyLevels::Store(const std::vector<MadeLevel>& levels) {
  // Starting from array() makes an empty list write as [], where a default json value would be
  // null and fail the reader's array check.
  nlohmann::json list = nlohmann::json::array();
  for (const MadeLevel& made : levels) list.push_back({{"name", made.name}, {"code", made.code}});
  return WriteVersionedJson(Path(), "levels", std::move(list));
}

std::string MyLevels::Add(const std::string& name, const Level& level) {
  if (std::string wrong = CheckName(name); !wrong.empty()) return wrong;
  const LevelProof proof = ProveLevel(level);
  if (!proof.ok) return proof.verdict;
  const LevelCodeResult code = EncodeLevel(level);
  if (!code.code) return code.error;
  MyLevelsLoad list = Load();
  // A damaged file's unreadable entries are in its kept copy; storing now would not lose them.
  list.levels.push_back({name, *code.code});
  return Store(list.levels);
}

// Entries that Load skips take no index: if the second of three is unreadable, index 1 is the
// third.
std::string MyLevels::Rename(size_t index, const std::string& name) {
  if (std::string wrong = CheckName(name); !wrong.empty()) return wrong;
  MyLevelsLoad list = Load();
  if (index >= list.levels.size()) return "there is no level " + std::to_string(index + 1);
  list.levels[index].name = name;
  return Store(list.levels);
}

std::string MyLevels::Delete(size_t index) {
  MyLevelsLoad list = Load();
  if (index >= list.levels.size()) return "there is no level " + std::to_string(index + 1);
  list.levels.erase(list.levels.begin() + static_cast<std::ptrdiff_t>(index));
  return Store(list.levels);
}

}  // namespace railslide
