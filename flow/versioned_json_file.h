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
  bool notAFile = false;               // a folder, a pipe or a device stands at the path
};

// `kind` is the type the value under `key` must have (object or array). A file that does not exist
// gives neither a body nor a fault.
VersionedJsonRead ReadVersionedJson(const std::string& path, const std::string& key,
                                    nlohmann::json::value_t kind, uint64_t maxBytes);

// A file with a fault, told in the log (as `path: fault; <what became of it>; `kept``) and once to
// the player. A damaged file is moved aside as "<name>.damaged" (then ".damaged.1" ...); true when
// it was moved, and the caller then writes back what did read, so the next start finds it. Returns
// the logged line through `line` when given.
bool ReportFileFault(const std::string& path, const VersionedJsonRead& read,
                     const std::string& kept, std::string* line = nullptr);

// Empty when written; else why not. Refuses while another copy of the game holds the data folder,
// and where something other than a file stands at the path.
std::string WriteVersionedJson(const std::string& path, const std::string& key,
                               nlohmann::json body);

}  // namespace railslide
