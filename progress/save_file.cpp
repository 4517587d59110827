// Save file reading and writing over the engine's file helpers.
#include "progress/save_file.h"

#include "progress/save_codec.h"

namespace railslide {

// Moves a Save between disk and memory, with one size limit for both directions. Reading looks for
// the path, loads the bytes, then decodes them, and a failure at either later step comes back as a
// message. Writing encodes the whole save in memory first, so a refused one never reaches the
// disk.
SaveFileResult ReadSaveFile(const std::string& path) {
  SaveFileResult result;
  if (engine::KindOf(path) == engine::PathKind::Missing) return result;
  // Set before the read, so both failures below return it.
  result.status = SaveFileResult::Status::Unreadable;
  std::string error;
  const auto bytes = engine::ReadFileBytes(path, &error, kMaxSaveFileBytes);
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

engine::FileResult EncodeSaveFile(const std::string& path, const Save& save,
                                  std::vector<uint8_t>& bytes) {
  // A refused save still leaves its oversized encoding in `bytes`, so check ok before using them.
  EncodeSaveInto(save, bytes);
  // The reader would refuse it; better to keep the file that is there.
  if (bytes.size() > kMaxSaveFileBytes)
    return {false, path + ": the save would be " + std::to_string(bytes.size()) +
                       " bytes, more than 1 MiB"};
  return {true, {}};
}

engine::FileResult WriteSaveFile(const std::string& path, const Save& save) {
  std::vector<uint8_t> bytes;
  const engine::FileResult encoded = EncodeSaveFile(path, save, bytes);
  return encoded.ok ? engine::WriteFileAtomic(path, bytes) : encoded;
}

}  // namespace railslide
