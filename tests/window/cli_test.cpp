// The command line: bad values are refused with one line and exit code 2; no display, no crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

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
  for (const char* level : {"141", "999999"}) {
    const Outcome o =
        RunProgram({"--headless", "--frames", "1", "--data-dir", tmp.Path(), "--level", level});
    EXPECT_EQ(o.exitCode, 2) << o.err;
    ASSERT_FALSE(Lines(o.err).empty());
    EXPECT_EQ(Lines(o.err).back(), std::string("railslide: --level must be from 1 to 140 (got ") +
                                       level + ") (see --help)");
  }
}

// While one copy of the game holds the data folder, a second one plays without writing there.
TEST(CommandLine, ASecondCopyOnTheSameFolderPlaysWithoutWriting) {
  TempFolder tmp;
  // O_CLOEXEC keeps the launched program from inheriting this descriptor, so the lock stays with
  // the test alone until close.
  const int held = ::open(tmp.File("railslide.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  // LOCK_NB makes a failed lock show up at once instead of hanging the test.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const Outcome o = RunProgram({"--headless", "--frames", "30", "--data-dir", tmp.Path()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find("this copy plays without saving"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(tmp.File("gameData.sv")));
  EXPECT_FALSE(std::filesystem::exists(tmp.File("preferences.txt")));
  ::close(held);

  // Closing the descriptor released the lock, though the lock file itself is still there. This run
  // shows that a leftover file does not block saving, and that the missing save above came from
  // the held lock.
  const Outcome alone = RunProgram({"--headless", "--frames", "30", "--data-dir", tmp.Path()});
  EXPECT_EQ(alone.exitCode, 0) << alone.err;
  EXPECT_EQ(alone.err.find("without saving"), std::string::npos) << alone.err;
  EXPECT_TRUE(std::filesystem::exists(tmp.File("gameData.sv")));
}

TEST(CommandLine, HelpAndVersion) {
  const Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"--data-dir", "--size", "--fullscreen", "--seed", "--dev", "--headless", "--frames",
        "--screenshot", "--dt", "--quiet", "--verbose"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // A number is shown as one, never as TEXT.
  for (const char* shown : {"--seed N", "--frames N", "--dt SECONDS", "--level N",
                            "--render-scale FRACTION", "--size WxH"}) {
    EXPECT_NE(help.out.find(shown), std::string::npos) << shown << "\n" << help.out;
  }
  EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << help.out;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

// Every program: --version names it, a usage error is one line with exit code 2 (never the build
// path), and --help exits 0.
TEST(CommandLine, EveryProgramHasVersionAndUsageErrorsExitTwo) {
  const struct {
    const char* program;
    const char* name;
    std::vector<std::string> misuse;
  } programs[] = {
      {RAILSLIDE_BINARY, "railslide", {"--frames"}},
      {RAILSLIDE_SAVE_TOOL, "railslide-save", {}},
      {RAILSLIDE_SAVE_TOOL, "railslide-save", {"dump"}},
      {RAILSLIDE_SAVE_TOOL, "railslide-save", {"rewrite", "x"}},
      {RAILSLIDE_LEVELS_TOOL, "railslide-levels", {"solve"}},
      {RAILSLIDE_LEVELS_TOOL, "railslide-levels", {"--no-such-option"}},
  };
  for (const auto& p : programs) {
    const Outcome version = RunShell(Quoted(p.program) + " --version");
    EXPECT_EQ(version.exitCode, 0) << p.name;
    EXPECT_EQ(version.out, std::string(p.name) + " " + RAILSLIDE_VERSION + "\n");
    EXPECT_EQ(RunShell(Quoted(p.program) + " --help").exitCode, 0) << p.name;
    std::string command = "SDL_AUDIODRIVER=dummy " + Quoted(p.program);
    for (const std::string& a : p.misuse) command += " " + Quoted(a);
    const Outcome misuse = RunShell(command + " </dev/null");
    EXPECT_EQ(misuse.exitCode, 2) << command << "\n" << misuse.err;
    EXPECT_EQ(Lines(misuse.err).size(), 1u) << command << "\n" << misuse.err;
    EXPECT_EQ(misuse.err.find("/"), std::string::npos) << "a path in the usage: " << misuse.err;
  }
}

// XDG_DATA_HOME must be absolute; a relative one is ignored, not read from the working folder, in
// a headless run and in a window alike.
TEST(CommandLine, ARelativeXdgDataHomeIsIgnored) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp.File("work"));
  const std::vector<std::vector<std::string>> runs = {
      {"--headless", "--frames", "5"},
      {"--frames", "5", "--screenshot", tmp.File("shot.png"), "--size", "64x64"}};
  for (const auto& args : runs) {
    std::string command =
        "cd " + Quoted(tmp.File("work")) +
        " && env -u RAILSLIDE_DATA_DIR XDG_DATA_HOME=relative HOME=" + Quoted(tmp.Path()) +
        " SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen " + Quoted(RAILSLIDE_BINARY);
    for (const std::string& a : args) command += " " + Quoted(a);
    const Outcome o = RunShell(command);
    EXPECT_EQ(o.exitCode, 0) << args[0] << o.err;
    EXPECT_FALSE(std::filesystem::exists(tmp.File("work/relative"))) << args[0];
    EXPECT_TRUE(std::filesystem::exists(tmp.File(".local/share/railslide/preferences.txt")))
        << args[0] << "\n"
        << o.err;
    std::filesystem::remove_all(tmp.File(".local"));
  }
}

// The start's information lines can be silenced; a bad RAILSLIDE_LOG is a usage error.
TEST(CommandLine, QuietAndTheLogVariableSilenceInformation) {
  TempFolder tmp;
  const std::string run =
      " " + Quoted(RAILSLIDE_BINARY) + " --headless --frames 3 --data-dir " + Quoted(tmp.Path());
  const struct {
    std::string command;
    int exitCode;
    bool info;
  } cases[] = {
      {"env -u RAILSLIDE_LOG" + run, 0, true},
      {"env -u RAILSLIDE_LOG" + run + " --quiet", 0, false},
      {"env RAILSLIDE_LOG=warning" + run, 0, false},
      {"env RAILSLIDE_LOG=warning" + run + " --verbose", 0, true},
      {"env RAILSLIDE_LOG=loud" + run, 2, false},
  };
  for (const auto& c : cases) {
    const Outcome o = RunShell("SDL_AUDIODRIVER=dummy " + c.command);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.command << "\n" << o.err;
    EXPECT_EQ(o.err.find("[info]") != std::string::npos, c.info) << c.command << "\n" << o.err;
  }
  EXPECT_NE(RunShell("env RAILSLIDE_LOG=loud" + run).err.find("RAILSLIDE_LOG"), std::string::npos);
}

TEST(CommandLine, HeadlessRunsWithoutADisplay) {
  TempFolder tmp;
  // Both runs share one folder, so the second starts with whatever the first left there.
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
  // The arguments are valid here and the surroundings fail, hence 1 rather than the 2 used for bad
  // values.
  EXPECT_EQ(o.exitCode, 1);
  ASSERT_EQ(Lines(o.err).size(), 1u) << o.err;
  EXPECT_NE(o.err.find("display"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
}

// A stand-in X display that hangs up on its first connection, as a busy Xvfb now and then does,
// and passes every later one through to the real display.
class HangUpOnceDisplay {
 public:
  explicit HangUpOnceDisplay(int realDisplay) : real_(realDisplay) {
    for (int n = 170; n < 270 && number_ < 0; ++n) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un addr = Address(n);
      if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), AddressLength(n)) == 0 &&
          listen(fd, 16) == 0) {
        listener_ = fd;
        number_ = n;
      } else {
        close(fd);
      }
    }
    if (number_ >= 0) accepting_ = std::thread([this] { Accept(); });
  }
  ~HangUpOnceDisplay() {
    if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
    if (accepting_.joinable()) accepting_.join();
    for (std::thread& t : pumps_) t.join();
    if (listener_ >= 0) close(listener_);
  }
  int Number() const { return number_; }
  int HungUp() const { return hungUp_; }

 private:
  // The abstract socket name an X client on this machine tries first.
  static sockaddr_un Address(int n) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    return addr;
  }
  static socklen_t AddressLength(int n) {
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                  ("/tmp/.X11-unix/X" + std::to_string(n)).size());
  }
  void Accept() {
    for (;;) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      if (hungUp_ == 0) {
        close(client);
        ++hungUp_;
        continue;
      }
      const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un addr = Address(real_);
      if (connect(server, reinterpret_cast<const sockaddr*>(&addr), AddressLength(real_)) != 0) {
        close(server);
        close(client);
        continue;
      }
      pumps_.emplace_back([client, server] { Pump(client, server); });
    }
  }
  // Both ways until either side closes.
  static void Pump(int a, int b) {
    char buffer[65536];
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    for (bool open = true; open && poll(fds, 2, -1) > 0;) {
      for (int i = 0; i < 2 && open; ++i) {
        if (!fds[i].revents) continue;
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        open = n > 0 && write(fds[1 - i].fd, buffer, static_cast<size_t>(n)) == n;
      }
    }
    close(a);
    close(b);
  }

  int real_;
  int number_ = -1;
  int listener_ = -1;
  std::atomic<int> hungUp_ = 0;
  std::thread accepting_;
  std::vector<std::thread> pumps_;
};

TEST(CommandLine, ADisplayThatHangsUpOnceIsAskedAgain) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !std::getenv("XAUTHORITY") || display[0] != ':')
    GTEST_SKIP() << "needs a local X display and its authority file (scripts/test.sh runs these "
                    "under Xvfb)";
  HangUpOnceDisplay flaky(std::atoi(display + 1));
  ASSERT_GE(flaky.Number(), 0) << "no free display number for the stand-in";
  const std::string number = ":" + std::to_string(flaky.Number());
  // The real display's cookie, under the stand-in's number.
  TempFolder tmp;
  const std::string auth = tmp.File("Xauthority");
  const Outcome copied =
      RunShell("cp \"$XAUTHORITY\" '" + auth + "' && xauth -f '" + auth + "' add " + number +
               " MIT-MAGIC-COOKIE-1 \"$(xauth list \"$DISPLAY\" | awk '{print $3; exit}')\"");
  ASSERT_EQ(copied.exitCode, 0) << copied.err;
  const Outcome o = RunShell("DISPLAY=" + number + " XAUTHORITY='" + auth +
                             "' SDL_AUDIODRIVER=dummy timeout 240 '" + RAILSLIDE_BINARY +
                             "' --quiet --frames 3 --data-dir '" + tmp.Path() + "'");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(flaky.HungUp(), 1);
  EXPECT_NE(o.err.find("the display did not answer"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace railslide::testing

namespace railslide::testing {
namespace {

// Fonts come from the bundled folder first, then fontconfig; with neither, the game says what to
// install and does not start (a blank screen of buttons is no game).
TEST(CommandLine, FontsComeFromTheBundledFolderOrFontconfigAndAMissingOneStopsTheStart) {
  TempFolder tmp;
  // A fontconfig that knows no font at all.
  std::ofstream(tmp.File("fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                                        << tmp.File("cache") << "</cachedir></fontconfig>\n";
  std::filesystem::create_directories(tmp.File("bundled"));
  for (const char* weight : {"", ":bold"}) {
    const Outcome found =
        RunShell(std::string("fc-match -f '%{file}' 'DejaVu Sans") + weight + "'");
    ASSERT_EQ(found.exitCode, 0) << found.err;
    const std::filesystem::path file(found.out);
    std::filesystem::copy_file(file, tmp.File("bundled/" + file.filename().string()));
  }
  const struct {
    std::string env;
    int exitCode;
  } cases[] = {
      {"", 1},
      {"RAILSLIDE_FONT_DIR=" + tmp.File("bundled"), 0},
      {"RAILSLIDE_FONT_DIR=" + tmp.File("nothing-here"), 1},
  };
  for (const auto& c : cases) {
    const Outcome o =
        RunShell("env FONTCONFIG_FILE=" + tmp.File("fonts.conf") + " " + c.env +
                 " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + RAILSLIDE_BINARY +
                 "' --quiet --frames 2 --size 64x64 --screenshot " + tmp.File("shot.png") +
                 " --data-dir " + tmp.Path());
    EXPECT_EQ(o.exitCode, c.exitCode) << c.env << "\n" << o.err;
    if (c.exitCode == 1) {
      ASSERT_EQ(Lines(o.err).size(), 1u) << o.err;
      EXPECT_NE(o.err.find("install the package fonts-dejavu-core"), std::string::npos) << o.err;
    }
  }
}

}  // namespace
}  // namespace railslide::testing
