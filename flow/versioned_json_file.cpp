// Reading and writing the game's small versioned JSON files.
#include "flow/versioned_json_file.h"

#include "engine/core/data_folder.h"
#include "engine/core/files.h"
#include "engine/core/json_text.h"

namespace railslide {

// Wraps one value in an object with a version number and checks that wrapper again on reading. The
// reader hands back the value under the key or a fault text, and the writer returns an empty
// string or the reason it failed, so callers can pass either text on to the player.
VersionedJsonRead ReadVersionedJson(const std::string& path, const std::string& key,
                                    nlohmann::json::value_t kind, uint64_t maxBytes) {
  VersionedJsonRead result;
  if (!engine::FileExists(path)) return result;
  std::string error;
  const auto bytes = engine::ReadFileBytes(path, &error, maxBytes);
  if (!bytes) {
    result.fault = "cannot read it: " + error;
    return result;
  }
  auto parsed = engine::ParseJsonStrict<nlohmann::json>(std::string(bytes->begin(), bytes->end()));
  auto& doc = parsed.value;
  if (!doc) {
    // The order of the tests matters: value() throws on anything but an object, and at() throws
    // when the key is absent.
    result.fault = "not valid JSON: " + parsed.error;
  } else if (!doc->is_object() || doc->value("version", 0) != 1 || !doc->contains(key) ||
             doc->at(key).type() != kind) {
    const char* shape = kind == nlohmann::json::value_t::array ? "[...]" : "{...}";
    result.fault = "expected {\"version\": 1, \"" + key + "\": " + shape + "}";
  } else {
    result.body = std::move(doc->at(key));
  }
  return result;
}

std::string WriteVersionedJson(const std::string& path, const std::string& key,
                               nlohmann::json body) {
  // Checked before the folder or the file is touched.
  if (!engine::DataFolder::WritesAllowed()) return "another copy of the game holds the data folder";
  const nlohmann::json doc{{"version", 1}, {key, std::move(body)}};
  engine::EnsureFolder(engine::DataFolder::Path());
  // With the replace handler, invalid UTF-8 in a string is written as the replacement character;
  // the default handler would throw.
  const engine::FileResult written = engine::WriteFileAtomic(
      path, doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  return written.ok ? std::string() : written.error;
}

}  // namespace railslide
