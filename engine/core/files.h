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

// A file with a write queued by the FileWriter reads as that write's content, before it reaches
// the disk.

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
// link: its target is replaced. The temporary name is unique, so two writers never share it. A
// write of the same file still queued with the FileWriter goes first, so this content stays.
FileResult WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
FileResult WriteFileAtomic(const std::string& path, const std::string& text);
// The same without looking at the queue: the FileWriter's own writes.
FileResult WriteQueuedFile(const std::string& path, const std::vector<uint8_t>& bytes);

struct KeptCopy {
  bool ok = false;
  bool moved = false;  // renamed away, so nothing is at the old path any more
  std::string path;    // the kept file, when ok
  std::string error;   // why nothing was kept
};

// A copy made where a rename is refused is at most this large: a damaged file of gigabytes must
// not cost as much again in disk and time.
inline constexpr uint64_t kMaxKeptCopyBytes = 64ull << 20;

// Keeps a damaged regular file for recovery by hand, as `path + suffix`, then `suffix.1`,
// `suffix.2` ... up to `maxCopies` names, without reading it whole: renamed where the folder
// allows it, else copied in pieces when it is at most kMaxKeptCopyBytes. A link at `path` keeps
// pointing where it did; the file it names is what moves.
KeptCopy MoveAside(const std::string& path, const std::string& suffix, int maxCopies);

// Reads at most `maxBytes` from the start of a regular file; `cut` tells whether more followed.
std::optional<std::vector<uint8_t>> ReadFileHead(const std::string& path, std::string* error,
                                                 uint64_t maxBytes, bool* cut);

// Called with the path of every file replaced above, once it is in place: the browser build
// copies the data folder to lasting storage from here. Null for none.
void SetFileWrittenHook(void (*hook)(const std::string& path));

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureFolder(const std::string& path);

}  // namespace engine
