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

bool FileExists(const std::string& path);

// Reads the whole file; on failure returns nullopt and fills `error`.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over `path`,
// so a crash or a full disk mid-write leaves the previous file intact.
FileResult WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
FileResult WriteFileAtomic(const std::string& path, const std::string& text);

// Copies `path` to `path + suffix` unless that copy already exists; used to keep a file that
// failed to load for recovery by hand before it is replaced.
FileResult KeepAside(const std::string& path, const std::string& suffix);

// Called with the path of every file replaced above, once it is in place: the browser build
// copies the data folder to lasting storage from here. Null for none.
void SetFileWrittenHook(void (*hook)(const std::string& path));

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureFolder(const std::string& path);

}  // namespace engine
