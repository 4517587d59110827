// The save file on disk: read and decode, encode and replace atomically.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "progress/save.h"

namespace railslide {

// Appended to the data folder as it is, so the folder must come without a trailing slash.
inline constexpr const char* kSaveFileName = "/gameData.sv";

// Far past any real save (a few hundred bytes); a larger file is refused, not rewritten at each
// save.
inline constexpr uint64_t kMaxSaveFileBytes = 1 << 20;

struct SaveFileResult {
  enum class Status { Loaded, Missing, Unreadable };
  Status status = Status::Missing;
  std::optional<Save> save;  // set when Loaded
  std::string error;         // set when Unreadable: names the file and what is wrong
};

// Missing only when nothing is at `path`: a folder or a pipe there is Unreadable, and says so.
SaveFileResult ReadSaveFile(const std::string& path);

// The file's bytes for `save` into `bytes` (its storage reused); fails, naming `path`, when the
// file would be larger than a reader accepts.
engine::FileResult EncodeSaveFile(const std::string& path, const Save& save,
                                  std::vector<uint8_t>& bytes);

// Through engine::WriteFileAtomic: a crash or a full disk mid-write leaves the previous file.
engine::FileResult WriteSaveFile(const std::string& path, const Save& save);

}  // namespace railslide
