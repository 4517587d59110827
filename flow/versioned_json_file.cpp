// Reading and writing the game's small versioned JSON files.
#include "flow/versioned_json_file.h"

#include "engine/core/data_folder.h"
#include "engine/core/files.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "progress/save_notices.h"

namespace railslide {

VersionedJsonRead ReadVersionedJson(const std::string& path, const std::string& key,
                                    nlohmann::json::value_t kind, uint64_t maxBytes) {
  VersionedJsonRead result;
  const engine::PathKind pathKind = engine::KindOf(path);
  if (pathKind == engine::PathKind::Missing) return result;
  if (pathKind != engine::PathKind::File) {
    result.notAFile = true;
    result.fault = pathKind == engine::PathKind::Folder ? "it is a folder, not a file"
                                                        : "it is not a regular file";
    return result;
  }
  std::string error;
  const auto bytes = engine::ReadFileBytes(path, &error, maxBytes);
  if (!bytes) {
    result.fault = "cannot read it: " + error;
    return result;
  }
  auto parsed = engine::ParseJsonStrict<nlohmann::json>(std::string(bytes->begin(), bytes->end()));
  auto& doc = parsed.value;
  if (!doc) {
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

bool ReportFileFault(const std::string& path, const VersionedJsonRead& read,
                     const std::string& kept, std::string* line) {
  const std::string name = path.substr(path.rfind('/') + 1);
  std::string text = path + ": " + read.fault;
  bool moved = false;
  if (read.notAFile) {
    text += "; nothing is read from it or written over it";
    SaveNotices::Post(kNotAFileNotice, name);
  } else if (!engine::DataFolder::WritesAllowed()) {
    text += "; left as it is for the copy of the game that holds the folder";
  } else {
    const engine::KeptCopy copy = engine::MoveAside(path, ".damaged", 5);
    moved = copy.moved;
    text += copy.ok ? "; the file is kept as " + copy.path : "; " + copy.error;
    SaveNotices::Post(kDamagedFileNotice, name);
  }
  if (!kept.empty()) text += "; " + kept;
  engine::Log::Error(text);
  if (line) *line = text;
  return moved;
}

std::string WriteVersionedJson(const std::string& path, const std::string& key,
                               nlohmann::json body) {
  if (!engine::DataFolder::WritesAllowed()) return "another copy of the game holds the data folder";
  // A rename would put a file in place of a pipe the player made there.
  if (const engine::PathKind there = engine::KindOf(path);
      there != engine::PathKind::Missing && there != engine::PathKind::File)
    return path + " is not a regular file; nothing is written there";
  const nlohmann::json doc{{"version", 1}, {key, std::move(body)}};
  engine::EnsureFolder(engine::DataFolder::Path());
  const engine::FileResult written = engine::WriteFileAtomic(
      path, doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  return written.ok ? std::string() : written.error;
}

}  // namespace railslide
