// Music track registry.
#include "audio/music_library.h"

#include <map>

#include "engine/core/services.h"

namespace railslide {
namespace {
// Keeps a map from track name to clip among the current services, fetched anew on each call so
// that it follows whichever services are current. A null clip marks a declared track: Has tests
// for the key, Find returns the clip.
struct MusicTracks {
  std::map<std::string, engine::ClipPtr> tracks;
};
std::map<std::string, engine::ClipPtr>& Tracks() {
  return engine::Services::Current().Get<MusicTracks>().tracks;
}
}  // namespace

void MusicLibrary::Add(const std::string& name, engine::ClipPtr clip) {
  Tracks()[name] = std::move(clip);
}

void MusicLibrary::Declare(const std::string& name) {
  // try_emplace leaves an existing entry alone, so a late Declare can't wipe out a finished clip.
  Tracks().try_emplace(name, nullptr);
}

bool MusicLibrary::Has(const std::string& name) {
  return Tracks().count(name) != 0;
}

engine::ClipPtr MusicLibrary::Find(const std::string& name) {
  auto it = Tracks().find(name);
  return it == Tracks().end() ? nullptr : it->second;
}

std::vector<std::string> MusicLibrary::Names() {
  std::vector<std::string> names;
  for (const auto& [name, clip] : Tracks()) names.push_back(name);
  return names;
}

void MusicLibrary::Clear() {
  Tracks().clear();
}

}  // namespace railslide
