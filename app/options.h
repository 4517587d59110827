// The program's options: one table that both readers of the command line follow (CLI11 on the
// desktop, with its --help; a plain loop in the browser), and the checks CLI11 cannot make.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace railslide {

struct Options {
  std::string dataDir;
  std::string size = "540x960";
  bool fullscreen = false;
  std::string seedText;
  std::optional<uint64_t> seed;
  bool dev = false;
  bool headless = false;
  std::string framesText;
  std::optional<int64_t> frames;
  std::string screenshot;
  std::string dumpLayout;
  std::string dtText;
  std::optional<double> dt;
  std::string inputLog;
  bool reportFirstFrame = false;
  bool demo = false;
  std::string levelText;
  std::optional<int> level;
  std::string code;
  bool codeGiven = false;
  bool dataDirGiven = false;
  bool autoplay = false;
  bool showBest = false;
  bool daily = false;
  std::string adAppKey;
  std::string renderScaleText;
  std::optional<double> renderScale;
  bool quiet = false;
  bool verbose = false;
  int width = 540, height = 960;
};

// An option takes a value (typeName set) or is a flag; a hidden one is left out of --help.
struct OptionEntry {
  const char* name;
  const char* help;
  const char* typeName;
  bool hidden;
  std::string Options::*value;
  bool Options::*flag;
};

std::span<const OptionEntry> OptionTable();

// Option text goes into one-line messages: cut short past 40 characters.
std::string Shown(const std::string& text);

// The browser's reader: "--name value", "--name=value" and "--flag", as CLI11 reads them; a
// mistake is named in one line. The page builds the arguments from its query string.
std::optional<std::string> ReadArgumentsByHand(int argc, const char* const* argv, Options& o);

// The shape of --size, ranges, and option combinations; fills the parsed fields.
std::optional<std::string> Validate(Options& o);

}  // namespace railslide
