// The option table read two ways: CLI11 on the desktop and the browser's plain loop must fill
// the same options and refuse the same mistakes; and the hand-written value checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli_options.h"
#include "app/options.h"

namespace railslide {
namespace {

struct Read {
  bool ok = false;
  std::string error;
  Options options;
};

std::vector<const char*> Argv(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"railslide"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return argv;
}

Read ByCli(const std::vector<std::string>& args) {
  Read r;
  CLI::App app{"test", "railslide"};
  AddCliOptions(app, r.options);
  const std::vector<const char*> argv = Argv(args);
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
    NoteGivenOptions(app, r.options);
    r.ok = true;
  } catch (const CLI::ParseError& e) {
    r.error = e.what();
  }
  return r;
}

Read ByHand(const std::vector<std::string>& args) {
  Read r;
  const std::vector<const char*> argv = Argv(args);
  const auto problem = ReadArgumentsByHand(static_cast<int>(argv.size()), argv.data(), r.options);
  r.ok = !problem;
  if (problem) r.error = *problem;
  return r;
}

// Every field the table fills, and the two the checks need, in one comparable line.
std::string Describe(const Options& o) {
  std::string text;
  for (const OptionEntry& entry : OptionTable()) {
    text += entry.name;
    text += entry.flag ? (o.*(entry.flag) ? "=on " : "=off ") : "=[" + o.*(entry.value) + "] ";
  }
  text += o.dataDirGiven ? "dataDirGiven " : "";
  text += o.codeGiven ? "codeGiven" : "";
  return text;
}

TEST(Options, TheBrowsersReaderAgreesWithCli11) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      // What the page passes.
      {"--level", "3", "--seed", "42", "--dev", "--autoplay", "--dt", "0.0333",
       "--report-first-frame"},
      {"--code", "BIhEUB2xldmVsLWFpkhJgiI8", "--render-scale", "0.5", "--report-first-frame"},
      // Every option once, both ways of giving a value.
      {"--data-dir=/tmp/somewhere",
       "--size",
       "800x600",
       "--fullscreen",
       "--frames",
       "10",
       "--headless",
       "--quiet",
       "--dump-layout",
       "a.json",
       "--input-log",
       "in.log",
       "--show-best",
       "--demo",
       "--daily",
       "--ad-app-key",
       "KEY",
       "--verbose",
       "--screenshot=s.png",
       "--code=C",
       "--render-scale=1"},
      {"--level", "2", "--level", "3"},
      {"--dev", "--dev"},
      {"--data-dir", ""},
      // A value that looks like an option's is still the value.
      {"--seed", "-3"},
      {"--no-such-option"},
      {"--level"},
      {"stray"},
      {"-level", "3"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    const Read cli = ByCli(args), hand = ByHand(args);
    EXPECT_EQ(hand.ok, cli.ok) << shown << "CLI11: " << cli.error << " by hand: " << hand.error;
    if (cli.ok && hand.ok) {
      EXPECT_EQ(Describe(hand.options), Describe(cli.options)) << shown;
    }
  }
}

TEST(Options, TheBrowsersReaderNamesWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--levle", "3"}, "the following argument was not expected: --levle"},
      {{"--level"}, "--level needs a value (N)"},
      {{"--dev=1"}, "--dev takes no value"},
      {{"--seed", "1", "--seed=2"}, "--seed is given more than once"},
      {{"3"}, "the following argument was not expected: 3"},
  };
  for (const auto& c : cases) {
    const Read hand = ByHand(c.args);
    EXPECT_FALSE(hand.ok) << c.args[0];
    EXPECT_EQ(hand.error, c.error);
  }
}

TEST(Options, SizeAndSeedAreReadExactly) {
  const struct {
    std::string size;
    int width, height;  // 0: refused
  } sizes[] = {
      {"540x960", 540, 960}, {" 640 X 480 ", 640, 480}, {"16x16384", 16, 16384}, {"640x", 0, 0},
      {"x480", 0, 0},        {"640x480x", 0, 0},        {"123456x10", 0, 0},     {"64 0x480", 0, 0},
      {"+64x48", 0, 0},      {"15x100", 0, 0},          {"640*480", 0, 0},       {"", 0, 0},
  };
  for (const auto& c : sizes) {
    Options o;
    o.size = c.size;
    const auto problem = Validate(o);
    if (c.width == 0) {
      ASSERT_TRUE(problem) << c.size;
      EXPECT_EQ(problem->rfind("--size must be", 0), 0u) << *problem;
    } else {
      ASSERT_FALSE(problem) << c.size << ": " << *problem;
      EXPECT_EQ(o.width, c.width) << c.size;
      EXPECT_EQ(o.height, c.height) << c.size;
    }
  }
  const struct {
    std::string text;
    bool ok;
    uint64_t seed;
  } seeds[] = {
      {"0", true, 0},
      {"18446744073709551615", true, 18446744073709551615ull},
      {"00000000000000000007", true, 7},
      {"18446744073709551616", false, 0},
      {"000000000000000000007", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"1e3", false, 0},
  };
  for (const auto& c : seeds) {
    Options o;
    o.seedText = c.text;
    const auto problem = Validate(o);
    EXPECT_EQ(!problem, c.ok) << c.text;
    if (c.ok && !problem) {
      EXPECT_EQ(o.seed, c.seed) << c.text;
    } else if (!c.ok && problem) {
      EXPECT_EQ(problem->rfind("--seed must be", 0), 0u) << *problem;
    }
  }
}

}  // namespace
}  // namespace railslide
