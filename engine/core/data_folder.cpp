// Data folder resolution.
#include "engine/core/data_folder.h"

#include <cstdlib>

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

}  // namespace

std::string DataFolder::Path() {
  std::string path;
  if (!Override().empty()) {
    path = Override();
  } else if (const char* env = std::getenv(kDataDirEnv); env && *env) {
    path = env;
  } else if (!Platform().empty()) {
    path = Platform();
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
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

void DataFolder::SetOverride(const std::string& path) { Override() = StripSlash(path); }
void DataFolder::SetPlatformPath(const std::string& path) { Platform() = StripSlash(path); }
void DataFolder::Reset() {
  Override().clear();
  Platform().clear();
}

}  // namespace engine
