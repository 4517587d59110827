// Data folder resolution.
#include "engine/core/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/files.h"

namespace engine {
namespace {

std::string& Override() {
  static std::string s;
  return s;
}
std::string& Platform() {
  static std::string s;
  return s;
}

std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

constexpr const char* kLockFileName = "/railslide.lock";

bool& WritesOn() {
  static bool on = true;
  return on;
}

constexpr int kTaken = -1;
constexpr int kNoLockFile = -2;

// An exclusive lock on the folder's lock file through a new descriptor, or kTaken / kNoLockFile.
int TryLock(const std::string& folder, std::string* error) {
  const std::string path = folder + kLockFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return kNoLockFile;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = path + " is held by another running copy of the game";
    ::close(fd);
    return kTaken;
  }
  return fd;
}

}  // namespace

bool DataFolder::Lock(const std::string& folder, std::string* error) {
  static int held = -1;
  if (held >= 0) return true;
  const int fd = TryLock(folder, error);
  if (fd >= 0) held = fd;
  // A folder where no lock file can be made cannot be written either; the writes report that.
  return fd != kTaken;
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

void DataFolder::SetOverride(const std::string& path) {
  Override() = StripSlash(path);
}
void DataFolder::SetPlatformPath(const std::string& path) {
  Platform() = StripSlash(path);
}
void DataFolder::Reset() {
  Override().clear();
  Platform().clear();
}

}  // namespace engine
