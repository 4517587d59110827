// Preference store persistence: line-by-line parsing, a damaged file kept aside, good lines kept.
#include "engine/core/preferences.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/data_folder.h"
#include "engine/core/file_writer.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine {

// The cached entries of the current engine.
struct PreferenceCache {
  std::map<std::string, PreferenceValue> entries;
  bool loaded = false;
  // True while the file holds exactly the entries: setting a value it has already writes nothing.
  bool fileCurrent = false;
  std::string path;            // the file the entries came from
  uint64_t folderChanges = 0;  // DataFolder::Changes() when they were read
  std::string text;            // the last text queued, its storage kept for the next
};

namespace {

// The cache belongs to the current engine's services, so it is looked up again on each call and
// not kept in a static.
PreferenceCache& Cache() {
  return Services::Current().Get<PreferenceCache>();
}

bool& Loaded() {
  return Cache().loaded;
}

// A space in a key would split its line into four words, which ParsePreferences drops. Bytes above
// 127 fail too: they are negative where char is signed and above '~' where it isn't.
bool ValidKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// A handful of keys is a few hundred bytes; anything far larger is not this file.
constexpr uint64_t kMaxFileBytes = 1 << 20;
constexpr int kMaxCorruptCopies = 10;

// Up to `most` words of a line, as a stream reads them: runs of anything but the C locale's white
// space. A stream here would set up the whole locale machinery before a browser's first frame.
size_t Words(std::string_view line, std::string_view* words, size_t most) {
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t n = 0, at = 0;
  while (n < most) {
    while (at < line.size() && space(line[at])) ++at;
    if (at == line.size()) break;
    const size_t from = at;
    while (at < line.size() && !space(line[at])) ++at;
    words[n++] = line.substr(from, at - from);
  }
  return n;
}

// File text goes into log lines; keep it short and printable.
std::string Shown(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < 40; ++i) {
    const char c = text[i];
    out += (c >= ' ' && c <= '~') ? c : '?';
  }
  if (text.size() > 40) out += "...";
  return out;
}

}  // namespace

PreferencesText ParsePreferences(std::string_view text) {
  PreferencesText result;
  size_t lineNo = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNo);
    std::string_view words[4];
    const size_t count = Words(line, words, 4);
    const std::string_view kind = words[0], value = words[2];
    const std::string key(words[1]);
    if (count != 3 || !ValidKey(key)) {
      result.problems.push_back(where + " is not '<int|float> <key> <value>'");
      continue;
    }
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (kind == "int") {
      int v = 0;
      auto [p, ec] = std::from_chars(first, last, v);
      if (ec != std::errc() || p != last) {
        result.problems.push_back(where + ": bad integer '" + Shown(value) + "'");
        continue;
      }
      result.entries[key] = v;
    } else if (kind == "float") {
      float v = 0;
      auto [p, ec] = std::from_chars(first, last, v);
      if (ec != std::errc() || p != last || !std::isfinite(v)) {
        result.problems.push_back(where + ": bad number '" + Shown(value) + "'");
        continue;
      }
      result.entries[key] = v;
    } else {
      result.problems.push_back(where + ": unknown kind '" + Shown(kind) + "'");
    }
  }
  return result;
}

std::string FormatPreferences(const std::map<std::string, PreferenceValue>& entries) {
  std::string text;
  FormatPreferencesInto(entries, text);
  return text;
}

void FormatPreferencesInto(const std::map<std::string, PreferenceValue>& entries,
                           std::string& text) {
  text.clear();
  char buf[64];
  for (const auto& [key, value] : entries) {
    if (const int* i = std::get_if<int>(&value)) {
      // to_chars writes no terminating zero, so the append below needs the end pointer.
      const auto end = std::to_chars(buf, buf + sizeof buf, *i).ptr;
      text.append("int ").append(key).append(" ").append(buf, end).append("\n");
    } else {
      // Nine digits bring every float back exactly.
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(std::get<float>(value)));
      text.append("float ").append(key).append(" ").append(buf).append("\n");
    }
  }
}

std::map<std::string, Preferences::Value>& Preferences::Entries() {
  return Cache().entries;
}

std::string Preferences::FilePath() {
  return DataFolder::Path() + "/" + kFileName;
}

// Resets only the entries and the flag; EnsureLoaded sets the path and `fileCurrent` afresh on the
// next access.
void Preferences::Reload() {
  Entries().clear();
  Loaded() = false;
}

void Preferences::EnsureLoaded() {
  // A value read before the backend named its folder (the full-screen choice, before the
  // window opens) must not leave the store on the fallback folder: the browser keeps only its own.
  if (Loaded() && Cache().folderChanges == DataFolder::Changes()) return;
  Loaded() = true;
  Entries().clear();
  Cache().folderChanges = DataFolder::Changes();
  Cache().path = FilePath();
  Cache().fileCurrent = false;
  const std::string& path = Cache().path;
  if (KindOf(path) == PathKind::Missing) {
    Cache().fileCurrent = true;
    return;
  }
  std::string error;
  bool cut = false;
  auto bytes = ReadFileHead(path, &error, kMaxFileBytes, &cut);
  if (!bytes) {
    Log::Error("Preferences: " + error + "; starting from defaults");
    return;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The last line read may be cut mid-way; it is in the kept copy whole.
  if (cut) text = text.substr(0, text.rfind('\n') + 1);
  PreferencesText parsed = ParsePreferences(text);
  if (cut)
    parsed.problems.insert(parsed.problems.begin(),
                           "more than 1 MiB, of which the first MiB was read");
  Entries() = std::move(parsed.entries);
  if (parsed.problems.empty()) {
    Cache().fileCurrent = true;
    return;
  }
  std::string problems;
  for (size_t i = 0; i < parsed.problems.size() && i < 3; ++i)
    problems += (i ? "; " : "") + parsed.problems[i];
  if (parsed.problems.size() > 3)
    problems += "; and " + std::to_string(parsed.problems.size() - 3) + " more";
  // A second running copy leaves the folder to the copy that holds it.
  KeptCopy kept;
  if (DataFolder::WritesAllowed())
    kept = MoveAside(path, ".corrupt", kMaxCorruptCopies);
  else
    kept.error = "another copy of the game holds the data folder";
  Log::Error("Preferences file " + path + " is damaged (" + problems + "); " +
             (kept.ok ? "kept as " + kept.path : "could not keep a copy: " + kept.error) +
             "; the other entries are kept");
  // Moved away: the good entries go back in place now, or the next start would find none.
  if (kept.moved) Persist();
}

void Preferences::Persist() {
  // Another running copy owns the folder.
  if (!DataFolder::WritesAllowed()) return;
  // When writes are not allowed, the code above returns with `fileCurrent` untouched; the new
  // values then live only in the cache.
  PreferenceCache& cache = Cache();
  FormatPreferencesInto(cache.entries, cache.text);
  FileWriter::Queue(cache.path, cache.text,
                    [](const std::string& error) { Log::Error("Preferences: " + error); });
  cache.fileCurrent = true;
}

// Shared by SetInt and SetFloat, which check the key and value first, since nothing here does.
template <typename T>
void Preferences::Set(const std::string& key, T value) {
  EnsureLoaded();
  auto it = Entries().find(key);
  if (it != Entries().end()) {
    // Null when the key holds the other kind; the assignment below then changes the kind as well
    // as the value.
    const T* stored = std::get_if<T>(&it->second);
    if (stored && *stored == value && Cache().fileCurrent) return;
    it->second = value;
  } else {
    Entries().emplace(key, value);
  }
  Persist();
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
  EnsureLoaded();
  auto it = Entries().find(key);
  if (it == Entries().end()) return defaultValue;
  // A float stored under this key is not converted; the caller gets the default.
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
  EnsureLoaded();
  auto it = Entries().find(key);
  if (it == Entries().end()) return defaultValue;
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
  if (!ValidKey(key)) {
    Log::Error("Preferences: invalid key '" + key + "'");
    return;
  }
  Set(key, value);
}

// Infinities and NaN are refused here because ParsePreferences would drop their lines on the next
// load.
void Preferences::SetFloat(const std::string& key, float value) {
  if (!ValidKey(key) || !std::isfinite(value)) {
    Log::Error("Preferences: invalid entry for key '" + key + "'");
    return;
  }
  Set(key, value);
}

// True for either kind, so GetInt may still return its default for a key that exists.
bool Preferences::HasKey(const std::string& key) {
  EnsureLoaded();
  return Entries().count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
  EnsureLoaded();
  // Deleting an absent key writes nothing.
  if (Entries().erase(key) != 0) Persist();
}

}  // namespace engine
