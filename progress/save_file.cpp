// Save file reading and writing over the engine's file helpers.
#include "progress/save_file.h"

#include "progress/save_codec.h"

namespace railslide {

SaveFileResult ReadSaveFile(const std::string& path) {
  SaveFileResult result;
  if (!engine::FileExists(path)) return result;
  result.status = SaveFileResult::Status::Unreadable;
  std::string error;
  const auto bytes = engine::ReadFileBytes(path, &error);
  if (!bytes) {
    result.error = error;
    return result;
  }
  SaveDecodeResult decoded = DecodeSave(*bytes);
  if (!decoded.ok()) {
    result.error = path + ": " + decoded.error;
    return result;
  }
  result.status = SaveFileResult::Status::Loaded;
  result.save = std::move(decoded.save);
  return result;
}

engine::FileResult WriteSaveFile(const std::string& path, const Save& save) {
  return engine::WriteFileAtomic(path, EncodeSave(save));
}

}  // namespace railslide
