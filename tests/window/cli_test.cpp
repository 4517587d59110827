// The command line: bad values are refused with one line and exit code 2; no display, no crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "program.h"

namespace railslide::testing {
namespace {

TEST(CommandLine, BadValuesGiveOneLineNamingTheOption) {
  TempFolder tmp;
  const std::string aFile = tmp.File("plain-file");
  std::ofstream(aFile) << "x";
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--size", "abc"}, "--size"},
      {{"--size", "0x0"}, "--size"},
      {{"--size", "540x99999"}, "--size"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--dt", "0"}, "--dt"},
      {{"--dt", "-0.1"}, "--dt"},
      {{"--dt", "fast"}, "--dt"},
      {{"--seed", "-3"}, "--seed"},
      {{"--screenshot", tmp.File("shot.jpg")}, "--screenshot"},
      {{"--screenshot", tmp.File("missing/shot.png")}, "--screenshot"},
      {{"--headless"}, "--frames"},
      {{"--headless", "--frames", "3", "--screenshot", tmp.File("s.png")}, "--headless"},
      {{"--data-dir", aFile}, "--data-dir"},
      {{"--render-scale", "0.1"}, "--render-scale"},
      {{"--render-scale", "1.5"}, "--render-scale"},
      {{"--render-scale", "half"}, "--render-scale"},
      {{"--no-such-option"}, "--no-such-option"},
      {{"--frames", "9223372036854775808"}, "--frames"},
      {{"--dt", "1.0000001"}, "(got 1.0000001)"},
      {{"--data-dir", ""}, "--data-dir must name a folder"},
      {{"--daily", "--level", "3"}, "--daily"},
      {{"--show-best"}, "--show-best needs --autoplay"},
      {{"--dump-layout", tmp.File("layout.txt")}, "--dump-layout"},
      {{"--dump-layout", tmp.File("missing/layout.json")}, "--dump-layout"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunProgram(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(o.exitCode, 2) << shown << o.err;
    EXPECT_EQ(Lines(o.err).size(), 1u) << shown << o.err;
    EXPECT_NE(o.err.find(c.mentions), std::string::npos) << shown << o.err;
  }
}

// A level number is checked against the content, so the content's log lines come first.
TEST(CommandLine, ALevelPastTheLastIsRefusedByNumber) {
  TempFolder tmp;
  for (const char* level : {"121", "999999"}) {
    const Outcome o =
        RunProgram({"--headless", "--frames", "1", "--data-dir", tmp.Path(), "--level", level});
    EXPECT_EQ(o.exitCode, 2) << o.err;
    ASSERT_FALSE(Lines(o.err).empty());
    EXPECT_EQ(Lines(o.err).back(), std::string("railslide: --level must be from 1 to 120 (got ") +
                                       level + ") (see --help)");
  }
}

// While one copy of the game holds the data folder, a second one plays without writing there.
TEST(CommandLine, ASecondCopyOnTheSameFolderPlaysWithoutWriting) {
  TempFolder tmp;
  const int held = ::open(tmp.File("railslide.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const Outcome o = RunProgram({"--headless", "--frames", "30", "--data-dir", tmp.Path()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find("this copy plays without saving"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(tmp.File("gameData.sv")));
  EXPECT_FALSE(std::filesystem::exists(tmp.File("preferences.txt")));
  ::close(held);

  const Outcome alone = RunProgram({"--headless", "--frames", "30", "--data-dir", tmp.Path()});
  EXPECT_EQ(alone.exitCode, 0) << alone.err;
  EXPECT_EQ(alone.err.find("without saving"), std::string::npos) << alone.err;
  EXPECT_TRUE(std::filesystem::exists(tmp.File("gameData.sv")));
}

TEST(CommandLine, HelpAndVersion) {
  const Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--data-dir", "--size", "--fullscreen", "--seed", "--dev",
                             "--headless", "--frames", "--screenshot", "--dt"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("railslide ") + RAILSLIDE_VERSION + "\n");
}

TEST(CommandLine, HeadlessRunsWithoutADisplay) {
  TempFolder tmp;
  for (const char* scene : {"--demo", "--dev"}) {
    const Outcome o = RunProgram(
        {"--headless", "--frames", "100", scene, "--data-dir", tmp.Path(), "--seed", "7"},
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(o.exitCode, 0) << scene << o.err;
  }
}

// The layout as the game laid it out, for tools and the browser tests: window pixels, y down.
TEST(CommandLine, DumpLayoutWritesEveryShownElementAndTheBoard) {
  TempFolder tmp;
  const std::string file = tmp.File("layout.json");
  const Outcome o = RunProgram({"--headless", "--frames", "20", "--data-dir", tmp.Path(), "--size",
                                "1920x1080", "--level", "30", "--dump-layout", file});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const nlohmann::json j = nlohmann::json::parse(ReadFile(file));
  EXPECT_EQ(j["window"], nlohmann::json::array({1920, 1080}));
  EXPECT_EQ(j["scale"], 1.0);
  ASSERT_TRUE(j["board"].is_array());
  const auto& board = j["board"];
  EXPECT_GT(board[2].get<double>(), 100) << board;
  EXPECT_GE(board[0].get<double>(), 0) << board;
  EXPECT_LE(board[1].get<double>() + board[3].get<double>(), 1080) << board;
  bool tap = false, level = false;
  std::set<std::string> ids;
  for (const auto& e : j["elements"]) {
    const std::string id = e["id"];
    EXPECT_TRUE(ids.insert(id).second) << "two elements named " << id;
    ASSERT_EQ(e["rect"].size(), 4u) << id;
    EXPECT_TRUE(e["parent"].is_null() || ids.count(e["parent"].get<std::string>())) << id;
    if (id.find("Tap") != std::string::npos && e["interactive"] == true) tap = true;
    if (e["text"] == "LEVEL 30") level = true;
  }
  EXPECT_TRUE(tap) << "the tap-to-play overlay takes presses";
  EXPECT_TRUE(level);
}

TEST(CommandLine, MissingDisplayIsOneLinePointingAtHeadless) {
  TempFolder tmp;
  const Outcome o = RunProgram({"--frames", "3", "--data-dir", tmp.Path()},
                               {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(o.exitCode, 1);
  ASSERT_EQ(Lines(o.err).size(), 1u) << o.err;
  EXPECT_NE(o.err.find("display"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace railslide::testing
