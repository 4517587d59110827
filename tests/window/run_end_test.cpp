// How a run of the program begins and ends on its data folder: leftovers of a killed run are
// cleared at the next start, and a headless run told to stop saves first, as the window does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "program.h"
#include "progress/save_file.h"

extern char** environ;

namespace railslide::testing {
namespace {

namespace fs = std::filesystem;

// Polls `done` until it holds, for at most `limit`: a generous bound for a loaded machine, not a
// measure of the program's speed.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::seconds limit = std::chrono::seconds(240)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The program in the background, its standard output and error in files.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {RAILSLIDE_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(RunEnd, LeftoversOfInterruptedWritesAreRemovedAtStartAndCounted) {
  TempFolder tmp;
  const std::vector<std::string> leftovers = {
      "gameData.sv.tmp-Ab12Cd", "preferences.txt.tmp-000000", "code-stars.json.tmp-zzzzzz",
      "my-levels.json.tmp-q1w2e3"};
  for (const std::string& name : leftovers) std::ofstream(tmp.File(name)) << "half a write";
  std::ofstream(tmp.File("notes.txt.tmp-abcdef")) << "not ours";
  const Outcome o = RunProgram({"--headless", "--frames", "2", "--data-dir", tmp.Path()});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(tmp.File(name))) << name;
  EXPECT_TRUE(fs::exists(tmp.File("notes.txt.tmp-abcdef")));
  EXPECT_NE(o.err.find("removed 4 temporary files"), std::string::npos) << o.err;
}

// Told to stop just after a level has moved the game on to the next (which only the next save
// would write), the run saves that and ends as a finished run does.
TEST(RunEnd, AHeadlessRunSavesOnTermAndInt) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TempFolder tmp;
    const pid_t pid = Spawn({"--headless", "--autoplay", "--frames", "100000000", "--dt", "0.0333",
                             "--seed", "5", "--data-dir", tmp.Path()},
                            tmp.File("out"), tmp.File("err"));
    ASSERT_GT(pid, 0);
    const bool advanced = WaitUntil([&] {
      return ReadFile(tmp.File("preferences.txt")).find("int settings_CurrentLevel 1\n") !=
             std::string::npos;
    });
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(advanced) << "the run never finished level 1: " << ReadFile(tmp.File("err"));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, without saving";
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(tmp.File("err"));
    const SaveFileResult save = ReadSaveFile(tmp.File("gameData.sv"));
    ASSERT_EQ(save.status, SaveFileResult::Status::Loaded) << save.error;
    const std::string prefs = ReadFile(tmp.File("preferences.txt"));
    const auto at = prefs.find("int settings_CurrentLevel ");
    ASSERT_NE(at, std::string::npos) << prefs;
    EXPECT_EQ(save.save->levelIndex, std::stoi(prefs.substr(at + 26)))
        << "the save lags behind the level the game moved on to";
  }
}

}  // namespace
}  // namespace railslide::testing
