// The game's small JSON files beside the save, {"version": 1, "<key>": ...}: read whole with a size
// limit, written atomically.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace railslide {

struct VersionedJsonRead {
  std::optional<nlohmann::json> body;  // the value under the key, when the file is sound
  std::string fault;                   // what is wrong with the file; empty when sound or absent
};

// `kind` is the type the value under `key` must have (object or array). A file that does not exist
// gives neither a body nor a fault.
VersionedJsonRead ReadVersionedJson(const std::string& path, const std::string& key,
                                    nlohmann::json::value_t kind, uint64_t maxBytes);

// Empty when written; else why not. Refuses while another copy of the game holds the data folder.
std::string WriteVersionedJson(const std::string& path, const std::string& key,
                               nlohmann::json body);

}  // namespace railslide
