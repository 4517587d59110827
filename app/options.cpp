// The option table, the browser's reader of it, and the checks of the values.
#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string_view>

namespace railslide {

namespace {

constexpr OptionEntry kOptions[] = {
    {"--data-dir", "Folder for the save file and preferences (created if missing)", "DIR", false,
     &Options::dataDir, nullptr},
    {"--size", "Window size in pixels, WIDTHxHEIGHT", "WxH", false, &Options::size, nullptr},
    {"--fullscreen", "Start in fullscreen (F11 toggles)", nullptr, false, nullptr,
     &Options::fullscreen},
    {"--seed", "Seed for the random generator, 0 or more (default: from the clock)", "N", false,
     &Options::seedText, nullptr},
    {"--dev", "Development build: frame-rate overlay and developer panel", nullptr, false, nullptr,
     &Options::dev},
    {"--headless", "No window: fixed steps and a silent mixer (needs --frames)", nullptr, false,
     nullptr, &Options::headless},
    {"--frames", "Stop after N frames", "N", false, &Options::framesText, nullptr},
    {"--screenshot", "Write the last frame to FILE.png, then exit", "FILE.png", false,
     &Options::screenshot, nullptr},
    {"--dt", "Fixed frame time in seconds, for reproducible runs", "SECONDS", false,
     &Options::dtText, nullptr},
    {"--level", "Open the game at level N (1 is the first)", "N", false, &Options::levelText,
     nullptr},
    {"--code", "Play the level a level code holds; its stars are kept apart from the campaign's",
     "CODE", false, &Options::code, nullptr},
    {"--autoplay", "Play every level with the solver's moves, one line per level", nullptr, false,
     nullptr, &Options::autoplay},
    {"--daily", "Play today's daily puzzle", nullptr, false, nullptr, &Options::daily},
    {"--render-scale",
     "Draw the 3-D scene at this fraction of the window's pixels, 0.25 to 1, under a sharp "
     "interface (default: the render_scale preference, else 1)",
     "FRACTION", false, &Options::renderScaleText, nullptr},
    {"--ad-app-key", "App key for the advertising service (else $RAILSLIDE_AD_APP_KEY)", "KEY",
     false, &Options::adAppKey, nullptr},
    {"--quiet", "Log warnings and errors only (else $RAILSLIDE_LOG: info, warning or error)",
     nullptr, false, nullptr, &Options::quiet},
    {"--verbose", "Log everything, information lines included (the default)", nullptr, false,
     nullptr, &Options::verbose},
    // For the window tests and benchmarks only.
    {"--dump-layout", "After the last frame, write every shown element's rectangle to FILE.json",
     "FILE.json", true, &Options::dumpLayout, nullptr},
    {"--input-log", "Write the input the engine sees to FILE", "FILE", true, &Options::inputLog,
     nullptr},
    {"--show-best", "With --autoplay: replay the optimal line at the first level's result", nullptr,
     true, nullptr, &Options::showBest},
    {"--demo", "Open the renderer demonstration instead of the game", nullptr, true, nullptr,
     &Options::demo},
    {"--report-first-frame",
     "Print first-frame when the first frame is shown, frames-drawn N each second", nullptr, true,
     nullptr, &Options::reportFirstFrame},
};

// Digits only, in range: a sign or a wrapped-round huge number is refused.
bool WholeNumber(const std::string& text, int64_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && text[0] != '+' &&
         text[0] != '-';
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// WIDTHxHEIGHT, each of 1 to 5 digits, spaces allowed around the parts.
bool ReadSize(std::string_view text, int& width, int& height) {
  size_t at = 0;
  const auto skipSpaces = [&] {
    while (at < text.size() && Space(text[at])) ++at;
  };
  const auto number = [&](int& out) {
    const size_t from = at;
    while (at < text.size() && at - from < 6 && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == from || at - from > 5) return false;
    out = 0;
    for (size_t i = from; i < at; ++i) out = out * 10 + (text[i] - '0');
    return true;
  };
  skipSpaces();
  if (!number(width)) return false;
  skipSpaces();
  if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) return false;
  ++at;
  skipSpaces();
  if (!number(height)) return false;
  skipSpaces();
  return at == text.size();
}

bool FolderOfFileMissing(const std::filesystem::path& p, std::string& dir) {
  const std::filesystem::path parent = p.parent_path();
  std::error_code ec;
  dir = parent.string();
  return !parent.empty() && !std::filesystem::is_directory(parent, ec);
}

std::string LowerExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

std::string Shown(const std::string& text) {
  return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

std::span<const OptionEntry> OptionTable() {
  return kOptions;
}

std::optional<std::string> ReadArgumentsByHand(int argc, const char* const* argv, Options& o) {
  bool seen[std::size(kOptions)] = {};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& s : kOptions)
      if (name == s.name) entry = &s;
    if (!entry || !arg.starts_with("--"))
      return "the following argument was not expected: " + Shown(std::string(arg));
    // As CLI11 refuses a second value: which one was meant is anyone's guess.
    bool& given = seen[entry - kOptions];
    if (given && !entry->flag) return std::string(entry->name) + " is given more than once";
    given = true;
    if (entry->flag) {
      if (equals != std::string_view::npos) return std::string(entry->name) + " takes no value";
      o.*(entry->flag) = true;
      continue;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return std::string(entry->name) + " needs a value (" + entry->typeName + ")";
    }
    o.*(entry->value) = value;
    if (entry->value == &Options::dataDir) o.dataDirGiven = true;
    if (entry->value == &Options::code) o.codeGiven = true;
  }
  return std::nullopt;
}

std::optional<std::string> Validate(Options& o) {
  if (!ReadSize(o.size, o.width, o.height))
    return "--size must be WIDTHxHEIGHT, like 540x960 (got \"" + o.size + "\")";
  if (o.width < 16 || o.height < 16 || o.width > 16384 || o.height > 16384) {
    return "--size must be between 16x16 and 16384x16384 (got " + o.size + ")";
  }
  if (!o.seedText.empty()) {
    // A minus sign must be refused, not wrapped round into a huge seed.
    errno = 0;
    const bool digits = AllDigits(o.seedText) && o.seedText.size() <= 20;
    const unsigned long long v = digits ? std::strtoull(o.seedText.c_str(), nullptr, 10) : 0;
    if (!digits || errno == ERANGE) {
      return "--seed must be a whole number from 0 to 18446744073709551615 (got \"" + o.seedText +
             "\")";
    }
    o.seed = static_cast<uint64_t>(v);
  }
  if (!o.framesText.empty()) {
    int64_t v = 0;
    if (!WholeNumber(o.framesText, v) || v < 1)
      return "--frames must be a whole number from 1 to 9223372036854775807 (got \"" +
             Shown(o.framesText) + "\")";
    o.frames = v;
  }
  if (!o.dtText.empty()) {
    const char* text = o.dtText.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !(v > 0 && v <= 1))
      return "--dt must be a number of seconds, more than 0 and at most 1 (got " + Shown(o.dtText) +
             ")";
    o.dt = v;
  }
  if (o.headless && !o.frames)
    return "--headless needs --frames N: without a window nothing else ends the run";
  if (!o.levelText.empty()) {
    int64_t v = 0;
    if (!WholeNumber(o.levelText, v) || v < 1 || v > 1000000)
      return "--level must be a level number, 1 or more (got " + Shown(o.levelText) + ")";
    o.level = static_cast<int>(v);
  }
  if (o.codeGiven && (o.level || o.autoplay))
    return "--code plays one level and cannot be used with --level or --autoplay";
  if (o.daily && (o.codeGiven || o.level))
    return "--daily plays today's puzzle and cannot be used with --level or --code";
  if (o.showBest && !o.autoplay) return "--show-best needs --autoplay";
  if (o.quiet && o.verbose) return "--quiet and --verbose cannot be used together";
  if (o.dataDirGiven && o.dataDir.empty())
    return "--data-dir must name a folder (got an empty name)";
  if (!o.renderScaleText.empty()) {
    const char* text = o.renderScaleText.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !(v >= 0.25 && v <= 1))
      return "--render-scale must be a number from 0.25 to 1 (got " + Shown(o.renderScaleText) +
             ")";
    o.renderScale = v;
  }
  std::string dir;
  if (!o.screenshot.empty()) {
    if (o.headless) return "--screenshot needs a window and cannot be used with --headless";
    if (LowerExtension(o.screenshot) != ".png")
      return "--screenshot must name a .png file (got \"" + o.screenshot + "\")";
    if (FolderOfFileMissing(o.screenshot, dir)) return "--screenshot folder does not exist: " + dir;
  }
  if (!o.dumpLayout.empty()) {
    if (LowerExtension(o.dumpLayout) != ".json")
      return "--dump-layout must name a .json file (got \"" + Shown(o.dumpLayout) + "\")";
    if (FolderOfFileMissing(o.dumpLayout, dir))
      return "--dump-layout folder does not exist: " + dir;
  }
  if (!o.dataDir.empty()) {
    std::error_code ec;
    const std::filesystem::path d(o.dataDir);
    if (std::filesystem::exists(d, ec) && !std::filesystem::is_directory(d, ec)) {
      return "--data-dir is not a folder: " + o.dataDir;
    }
    std::filesystem::create_directories(d, ec);
    if (ec) return "--data-dir cannot be created: " + o.dataDir + ": " + ec.message();
  }
  return std::nullopt;
}

}  // namespace railslide
