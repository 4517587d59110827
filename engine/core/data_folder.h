// The per-user data folder where the save file and the preferences live.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Environment variable that overrides the data folder (tests point it at a temporary folder).
inline constexpr const char* kDataDirEnv = "RAILSLIDE_DATA_DIR";

class DataFolder {
 public:
  // The folder in use, without a trailing slash. Order: SetOverride (the --data-dir option),
  // then RAILSLIDE_DATA_DIR, then the platform folder set by the backend, then
  // $XDG_DATA_HOME/railslide or ~/.local/share/railslide.
  static std::string Path();
  static void SetOverride(const std::string& path);
  // Set by the SDL backend from SDL_GetPrefPath (trailing slash removed).
  static void SetPlatformPath(const std::string& path);
  // Clears the override and the platform path (tests).
  static void Reset();
  // Counts the changes of the settings above: what keeps a file of the folder open (the
  // preference store) reads it again from the new folder.
  static uint64_t Changes();

  // Takes the folder for this process with an advisory lock held until exit, so a second copy of
  // the game cannot race the first one's writes. False (with `error`) when another process holds
  // it; the caller then turns writes off.
  static bool Lock(const std::string& folder, std::string* error);
  // Removes what interrupted writes left in `folder`: temporary files beside the files `names`
  // (and their kept copies), as "<name>.tmp-XXXXXX". Only with the folder locked, so no running
  // writer owns them. Returns how many were removed.
  static int RemoveLeftovers(const std::string& folder, std::span<const std::string> names);
  // False once a run has given up writing the folder; nothing that writes there may then write.
  static bool WritesAllowed();
  static void SetWritesAllowed(bool allowed);
};

}  // namespace engine
