// The command line: bad values are refused with one line and exit code 2; no display, no crash.
#include <gtest/gtest.h>

#include <fstream>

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

TEST(CommandLine, HelpAndVersion) {
  const Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--data-dir", "--size", "--fullscreen", "--seed", "--dev", "--headless", "--frames",
                             "--screenshot", "--dt"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("railslide ") + RAILSLIDE_VERSION + "\n");
}

TEST(CommandLine, HeadlessRunsWithoutADisplay) {
  TempFolder tmp;
  for (const char* scene : {"--demo", "--dev"}) {
    const Outcome o = RunProgram({"--headless", "--frames", "100", scene, "--data-dir", tmp.Path(), "--seed", "7"},
                                 {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(o.exitCode, 0) << scene << o.err;
  }
}

TEST(CommandLine, MissingDisplayIsOneLinePointingAtHeadless) {
  TempFolder tmp;
  const Outcome o = RunProgram({"--frames", "3", "--data-dir", tmp.Path()}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(o.exitCode, 1);
  ASSERT_EQ(Lines(o.err).size(), 1u) << o.err;
  EXPECT_NE(o.err.find("display"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace railslide::testing
