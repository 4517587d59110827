// Files in the data folder: whole-file reads and crash-safe replacing writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct FileResult {
  bool ok = false;
  std::string error;  // empty when ok
};

// What a path names, following links.
enum class PathKind { Missing, File, Folder, Other };
PathKind KindOf(const std::string& path);

// True for a regular file (through links).
bool FileExists(const std::string& path);

// Reads the whole file; on failure returns nullopt and fills `error`. Only a regular file is read
// (a pipe would block, a device never end), and one over `maxBytes` (when not 0) is refused
// before anything is allocated.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error,
                                                  uint64_t maxBytes = 0);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over `path`,
// so a crash or a full disk mid-write leaves the previous file intact. A link at `path` stays a
// link: its target is replaced. The temporary name is unique, so two writers never share it.
FileResult WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
FileResult WriteFileAtomic(const std::string& path, const std::string& text);

struct KeptCopy {
  bool ok = false;
  std::string path;   // the copy that holds the file's bytes, when ok
  std::string error;  // why no copy was made
};

// Keeps a copy of `path` for recovery by hand before it is replaced: as `path + suffix`, then
// `suffix.1`, `suffix.2` ... up to `maxCopies` names. A copy that holds the same bytes already is
// reused, so the same damaged file never fills the names.
KeptCopy KeepNumberedCopy(const std::string& path, const std::string& suffix, int maxCopies);

// Called with the path of every file replaced above, once it is in place: the browser build
// copies the data folder to lasting storage from here. Null for none.
void SetFileWrittenHook(void (*hook)(const std::string& path));

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureFolder(const std::string& path);

}  // namespace engine
