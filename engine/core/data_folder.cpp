// Data folder resolution.
#include "engine/core/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/core/files.h"

namespace engine {
namespace {

// A static inside a function is built on first use, so it is ready even for a caller that runs
// during static initialisation.
std::string& Override() {
  static std::string s;
  return s;
}
std::string& Platform() {
  static std::string s;
  return s;
}

// The size check keeps the root folder intact: "/data//" becomes "/data", but "/" stays "/".
std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

constexpr const char* kLockFileName = "/railslide.lock";

bool& WritesOn() {
  static bool on = true;
  return on;
}

// Both codes are negative, so they cannot be confused with a descriptor, which is 0 or more.
constexpr int kTaken = -1;
constexpr int kNoLockFile = -2;

// An exclusive lock on the folder's lock file through a new descriptor, or kTaken / kNoLockFile.
int TryLock(const std::string& folder, std::string* error) {
  const std::string path = folder + kLockFileName;
  // The lock belongs to the open file, so a child program inheriting the descriptor could keep it
  // held after this process exits; O_CLOEXEC prevents that.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return kNoLockFile;
  }
  // LOCK_NB makes the call return at once instead of waiting for the other holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = path + " is held by another running copy of the game";
    ::close(fd);
    return kTaken;
  }
  return fd;
}

}  // namespace

bool DataFolder::Lock(const std::string& folder, std::string* error) {
  // The descriptor is kept open on purpose, since closing it would release the lock. A repeated
  // call must return early: a second open of the same file would conflict with the lock this
  // process already holds.
  static int held = -1;
  if (held >= 0) return true;
  const int fd = TryLock(folder, error);
  if (fd >= 0) held = fd;
  // A folder where no lock file can be made cannot be written either; the writes report that.
  return fd != kTaken;
}

namespace {

// "<stem>.tmp-XXXXXX" as mkostemp fills it in, with `stem` one of `names` or a kept copy of one
// ("gameData.sv.corrupt.1").
bool IsLeftover(std::string_view file, std::span<const std::string> names) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr size_t kFilled = 6;
  if (file.size() < kMark.size() + kFilled) return false;
  const std::string_view tail = file.substr(file.size() - kFilled);
  for (const char c : tail) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  const std::string_view mark = file.substr(file.size() - kFilled - kMark.size(), kMark.size());
  if (mark != kMark) return false;
  const std::string_view stem = file.substr(0, file.size() - kFilled - kMark.size());
  for (const std::string& name : names) {
    if (stem == name ||
        (stem.size() > name.size() && stem.starts_with(name) && stem[name.size()] == '.'))
      return true;
  }
  return false;
}

}  // namespace

int DataFolder::RemoveLeftovers(const std::string& folder, std::span<const std::string> names) {
  std::error_code ec;
  int removed = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsLeftover(name, names) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool DataFolder::WritesAllowed() {
  return WritesOn();
}
void DataFolder::SetWritesAllowed(bool allowed) {
  WritesOn() = allowed;
}

std::string DataFolder::Path() {
  std::string path;
  if (!Override().empty()) {
    path = Override();
  } else if (const char* env = std::getenv(kDataDirEnv); env && *env) {
    path = env;
  } else if (!Platform().empty()) {
    path = Platform();
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    // The XDG rule: a relative path there is invalid and ignored, not taken from the working
    // folder.
    path = std::string(xdg) + "/railslide";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    path = std::string(home) + "/.local/share/railslide";
  } else {
    path = ".";
  }
  path = StripSlash(path);
  EnsureFolder(path);
  return path;
}

namespace {
uint64_t& ChangeCount() {
  static uint64_t count = 0;
  return count;
}
}  // namespace

void DataFolder::SetOverride(const std::string& path) {
  Override() = StripSlash(path);
  ++ChangeCount();
}
void DataFolder::SetPlatformPath(const std::string& path) {
  Platform() = StripSlash(path);
  ++ChangeCount();
}
void DataFolder::Reset() {
  Override().clear();
  Platform().clear();
  ++ChangeCount();
}
uint64_t DataFolder::Changes() {
  return ChangeCount();
}

}  // namespace engine
