// Preference store persistence: strict parsing, a corrupt file is kept aside and never trusted.
#include "engine/core/preferences.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/data_folder.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine {

// The cached entries of the current engine.
struct PreferenceCache {
  std::map<std::string, Preferences::Value> entries;
  bool loaded = false;
};

namespace {

PreferenceCache& Cache() {
  return Services::Current().Get<PreferenceCache>();
}

bool& Loaded() {
  return Cache().loaded;
}

bool ValidKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

std::map<std::string, Preferences::Value>& Preferences::Entries() {
  return Cache().entries;
}

std::string Preferences::FilePath() { return DataFolder::Path() + "/" + kFileName; }

void Preferences::Reload() {
  Entries().clear();
  Loaded() = false;
}

void Preferences::EnsureLoaded() {
  if (Loaded()) return;
  Loaded() = true;
  Entries().clear();
  const std::string path = FilePath();
  if (!FileExists(path)) return;
  std::string error;
  auto bytes = ReadFileBytes(path, &error);
  if (!bytes) {
    Log::Error("Preferences: " + error + "; starting from defaults");
    return;
  }
  std::map<std::string, Value> parsed;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  std::string line;
  int lineNo = 0;
  std::string problem;
  while (problem.empty() && std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::istringstream ls(line);
    std::string kind, key, value, extra;
    ls >> kind >> key >> value;
    if (kind.empty() || key.empty() || value.empty() || (ls >> extra) || !ValidKey(key)) {
      problem = "line " + std::to_string(lineNo) + " is not '<int|float> <key> <value>'";
      break;
    }
    const char* first = value.data();
    const char* last = value.data() + value.size();
    if (kind == "int") {
      int v = 0;
      auto [p, ec] = std::from_chars(first, last, v);
      if (ec != std::errc() || p != last) problem = "line " + std::to_string(lineNo) + ": bad integer '" + value + "'";
      else parsed[key] = v;
    } else if (kind == "float") {
      float v = 0;
      auto [p, ec] = std::from_chars(first, last, v);
      if (ec != std::errc() || p != last || !std::isfinite(v))
        problem = "line " + std::to_string(lineNo) + ": bad number '" + value + "'";
      else parsed[key] = v;
    } else {
      problem = "line " + std::to_string(lineNo) + ": unknown kind '" + kind + "'";
    }
  }
  if (!problem.empty()) {
    const FileResult kept = KeepAside(path, ".corrupt");
    Log::Error("Preferences file " + path + " is corrupt (" + problem + "); " +
               (kept.ok ? "kept as " + path + ".corrupt" : "could not keep a copy: " + kept.error) +
               "; starting from defaults");
    return;
  }
  Entries() = std::move(parsed);
}

void Preferences::Persist() {
  std::string text;
  char buf[64];
  for (const auto& [key, value] : Entries()) {
    if (const int* i = std::get_if<int>(&value)) {
      text += "int " + key + " " + std::to_string(*i) + "\n";
    } else {
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(std::get<float>(value)));
      text += "float " + key + " " + buf + "\n";
    }
  }
  const FileResult r = WriteFileAtomic(FilePath(), text);
  if (!r.ok) Log::Error("Preferences: " + r.error);
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
  EnsureLoaded();
  auto it = Entries().find(key);
  if (it == Entries().end()) return defaultValue;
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
  EnsureLoaded();
  Entries()[key] = value;
  Persist();
}

void Preferences::SetFloat(const std::string& key, float value) {
  if (!ValidKey(key) || !std::isfinite(value)) {
    Log::Error("Preferences: invalid entry for key '" + key + "'");
    return;
  }
  EnsureLoaded();
  Entries()[key] = value;
  Persist();
}

bool Preferences::HasKey(const std::string& key) {
  EnsureLoaded();
  return Entries().count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
  EnsureLoaded();
  if (Entries().erase(key) != 0) Persist();
}

}  // namespace engine
