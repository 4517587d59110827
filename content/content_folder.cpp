// Finding the content folder from the program's own location.
#include "content/content_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// Set by the build from the install layout; the fallbacks keep a hand-made build working.
#ifndef RAILSLIDE_INSTALLED_CONTENT
#define RAILSLIDE_INSTALLED_CONTENT "../share/railslide"
#endif
#ifndef RAILSLIDE_BUILD_CONTENT
#define RAILSLIDE_BUILD_CONTENT "../content"
#endif
#ifndef RAILSLIDE_BUILD_CONTENT_DEEPER
#define RAILSLIDE_BUILD_CONTENT_DEEPER "../../content"
#endif

namespace railslide {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = "levels/levels.json";

bool HoldsContent(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / kMarker, ec);
}

std::string Tidy(const fs::path& p) {
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

ContentFolderResult FindContentFolder(const ContentPlaces& places) {
  ContentFolderResult result;
  std::string looked;
  auto note = [&looked](const std::string& what) { looked += (looked.empty() ? "" : "; ") + what; };
  if (places.programFolder.empty()) {
    note("the program's own folder (unknown: /proc/self/exe cannot be read)");
  } else {
    std::vector<std::string> tried;
    for (const std::string& rel : places.besides) {
      const std::string candidate = Tidy(fs::path(places.programFolder) / rel);
      // The layouts may coincide (the build tree mirrors the default install).
      if (std::find(tried.begin(), tried.end(), candidate) != tried.end()) continue;
      tried.push_back(candidate);
      if (HoldsContent(candidate)) {
        result.path = candidate;
        return result;
      }
      note(candidate);
    }
  }
  if (places.overrideFolder && *places.overrideFolder) {
    if (HoldsContent(places.overrideFolder)) {
      result.path = Tidy(places.overrideFolder);
      return result;
    }
    note(std::string("$RAILSLIDE_CONTENT_DIR=") + places.overrideFolder);
  } else {
    note("$RAILSLIDE_CONTENT_DIR (not set)");
  }
  result.error = std::string("no ") + kMarker + " found; looked in: " + looked;
  return result;
}

ContentPlaces ProgramContentPlaces() {
  ContentPlaces places;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) places.programFolder = self.parent_path().string();
  places.besides = {RAILSLIDE_INSTALLED_CONTENT, RAILSLIDE_BUILD_CONTENT,
                    RAILSLIDE_BUILD_CONTENT_DEEPER};
  places.overrideFolder = std::getenv("RAILSLIDE_CONTENT_DIR");
  return places;
}

}  // namespace railslide
