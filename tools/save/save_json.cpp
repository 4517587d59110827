// JSON reading and writing of a Save for the save tool.
#include "tools/save/save_json.h"

#include <array>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"

namespace railslide {
namespace {

using Json = nlohmann::ordered_json;

// Drives both checks in SaveFromJson: a key outside this list is unknown, and a name here without
// a key is missing. A new member also needs a line in SaveToJson, an assignment in SaveFromJson
// and, for an array, a place in its isArray test.
constexpr std::array<const char*, 6> kMembers = {"sMoney",     "sTrains",    "sTrain",
                                                 "levelIndex", "totalStars", "levelOpen"};

// A null array becomes JSON null, which keeps it distinct from an empty one, printed as [].
Json ArrayToJson(const IntArray& array) {
  if (!array) return nullptr;
  return Json(*array);
}

// Accepts only numbers the parser stored as integers, so 1.0 and "1" are refused. On false, out is
// left unchanged.
bool ReadInt(const Json& value, int32_t& out) {
  if (!value.is_number_integer()) return false;
  // Unsigned values are tested in their own type first: read as int64_t, 18446744073709551615
  // would wrap to -1 and pass the range check below.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  const auto v = value.get<int64_t>();
  // Both ends are inclusive: -2147483648 passes, -2147483649 does not.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::string SaveToJson(const Save& save) {
  Json j;
  // Json is the ordered variant, so members print in the order they are assigned here.
  j["sMoney"] = save.sMoney;
  j["sTrains"] = ArrayToJson(save.sTrains);
  j["sTrain"] = save.sTrain;
  j["levelIndex"] = save.levelIndex;
  j["totalStars"] = ArrayToJson(save.totalStars);
  j["levelOpen"] = ArrayToJson(save.levelOpen);
  return j.dump();
}

SaveJsonResult SaveFromJson(const std::string& text) {
  SaveJsonResult result;
  // Checked before parsing, so oversized text never reaches the parser; exactly 1048576 bytes is
  // still accepted.
  if (text.size() > kMaxSaveJsonBytes) {
    result.error = "the input is " + std::to_string(text.size()) + " bytes, more than 1 MiB";
    return result;
  }
  engine::JsonText<Json> parsed = engine::ParseJsonStrict<Json>(text);
  if (!parsed.value) {
    result.error = parsed.duplicateKey.empty()
                       ? parsed.error
                       : "member \"" + engine::JsonShown(parsed.duplicateKey) + "\" appears twice";
    return result;
  }
  const Json& j = *parsed.value;
  // A bare number or array is valid JSON and gets past the parser, but has no members to look up.
  if (!j.is_object()) {
    result.error =
        "expected a JSON object with the members sMoney, sTrains, sTrain, levelIndex, totalStars, "
        "levelOpen";
    return result;
  }
  // Unknown keys are looked for before missing ones, so a misspelt "sMony" is reported by that
  // name and not as a missing sMoney.
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* m : kMembers) known = known || key == m;
    if (!known) {
      result.error = "unknown member \"" + engine::JsonShown(key) + "\"";
      return result;
    }
  }
  Save save;
  for (const char* name : kMembers) {
    const auto it = j.find(name);
    if (it == j.end()) {
      result.error = std::string("missing member \"") + name + "\"";
      return result;
    }
    const std::string member(name);
    const bool isArray = member == "sTrains" || member == "totalStars" || member == "levelOpen";
    if (!isArray) {
      int32_t value = 0;
      if (!ReadInt(*it, value)) {
        result.error = "member \"" + member +
                       "\" must be an integer in the 32-bit signed range, not " +
                       engine::JsonShown(it->dump());
        return result;
      }
      if (member == "sMoney") save.sMoney = value;
      if (member == "sTrain") save.sTrain = value;
      if (member == "levelIndex") save.levelIndex = value;
      continue;
    }
    IntArray array;
    // JSON null skips this block and leaves the array null, the reverse of ArrayToJson.
    if (!it->is_null()) {
      if (!it->is_array()) {
        result.error = "member \"" + member + "\" must be an array of integers or null";
        return result;
      }
      std::vector<int32_t> values;
      for (size_t i = 0; i < it->size(); ++i) {
        int32_t value = 0;
        if (!ReadInt((*it)[i], value)) {
          // The index counts from zero: [1,"x"] in sTrains is reported as member "sTrains"[1].
          result.error = "member \"" + member + "\"[" + std::to_string(i) +
                         "] must be an integer in the 32-bit signed range, not " +
                         engine::JsonShown((*it)[i].dump());
          return result;
        }
        values.push_back(value);
      }
      array = MakeIntArray(std::move(values));
    }
    if (member == "sTrains") save.sTrains = array;
    if (member == "totalStars") save.totalStars = array;
    if (member == "levelOpen") save.levelOpen = array;
  }
  // The only place result.save is set, so each early return above leaves it empty and callers can
  // test it to detect failure.
  result.save = std::move(save);
  return result;
}

}  // namespace railslide
