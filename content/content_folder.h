// Where the game's content lives: beside the program (installed prefix or build tree), else
// $RAILSLIDE_CONTENT_DIR, so an installed copy never depends on the tree it was built from.
#pragma once

#include <string>
#include <vector>

namespace railslide {

struct ContentFolderResult {
  std::string path;   // empty when no place holds the content
  std::string error;  // every place looked, and why each failed
};

struct ContentPlaces {
  std::string programFolder;             // the running program's folder; empty when unknown
  std::vector<std::string> besides;      // relative to programFolder, in order
  const char* overrideFolder = nullptr;  // $RAILSLIDE_CONTENT_DIR, when set
};

// The first place holding levels/levels.json.
ContentFolderResult FindContentFolder(const ContentPlaces& places);
// The places for this program: its own folder (from /proc/self/exe), the installed layout beside
// it, the build tree's (from the game's folder and from the tests' and benchmarks'), then the
// environment.
ContentPlaces ProgramContentPlaces();

}  // namespace railslide
