// Code levels in play and their stars file, {"version": 1, "stars": {"CODE": n}}.
#include "flow/code_play.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "board/level_code.h"
#include "engine/core/data_folder.h"
#include "engine/core/files.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "flow/versioned_json_file.h"

namespace railslide {

namespace {

struct State {
  bool active = false;
  std::string code;
  Level level;
};

State& Current() {
  static State state;
  return state;
}

constexpr const char* kStarsFile = "code-stars.json";
// Far above any real use; a bigger file is damage, and reading it whole would waste memory.
constexpr uint64_t kMaxStarsBytes = 4 << 20;

// A damaged file is kept aside for recovery and read as empty, so a new win can still be stored.
std::map<std::string, int32_t> ReadStars() {
  std::map<std::string, int32_t> stars;
  const std::string path = CodePlay::StarsPath();
  VersionedJsonRead read =
      ReadVersionedJson(path, "stars", nlohmann::json::value_t::object, kMaxStarsBytes);
  std::string& fault = read.fault;
  if (read.body) {
    for (const auto& item : read.body->items()) {
      const auto& v = item.value();
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 3) {
        fault = "the stars of \"" + engine::JsonShown(item.key()) + "\" are not 0 to 3";
        break;
      }
      stars[item.key()] = v.get<int32_t>();
    }
  }
  if (!fault.empty()) {
    const engine::KeptCopy copy = engine::KeepNumberedCopy(path, ".damaged", 5);
    engine::Log::Error(path + ": " + fault +
                       (copy.ok ? "; kept as " + copy.path : "; " + copy.error) +
                       "; shared levels' stars start again");
    stars.clear();
  }
  return stars;
}

}  // namespace

std::string CodePlay::Open(std::string_view code) {
  LevelDecodeResult decoded = DecodeLevel(code);
  if (!decoded.level) return decoded.error;
  State& s = Current();
  s.active = true;
  s.code = std::string(code);
  s.level = std::move(*decoded.level);
  s.level.totalStars = BestStars(s.code);
  s.level.levelOpen = 1;
  return {};
}

void CodePlay::Close() {
  Current() = State{};
}
bool CodePlay::Active() {
  return Current().active;
}
Level* CodePlay::CurrentLevel() {
  return Current().active ? &Current().level : nullptr;
}
const std::string& CodePlay::Code() {
  return Current().code;
}

std::string CodePlay::StarsPath() {
  return engine::DataFolder::Path() + "/" + kStarsFile;
}

int32_t CodePlay::BestStars(const std::string& code) {
  const auto stars = ReadStars();
  const auto it = stars.find(code);
  return it == stars.end() ? 0 : it->second;
}

std::string CodePlay::RecordStars(const std::string& code, int32_t stars) {
  auto all = ReadStars();
  if (all[code] >= stars) return {};
  all[code] = stars;
  nlohmann::json body = nlohmann::json::object();
  for (const auto& [key, value] : all) body[key] = value;
  return WriteVersionedJson(StarsPath(), "stars", std::move(body));
}

}  // namespace railslide
