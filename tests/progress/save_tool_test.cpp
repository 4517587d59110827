// railslide-save as a program: the JSON it prints, the files it writes, the input it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/files.h"
#include "progress/save_codec.h"
#include "progress/save_file.h"

namespace railslide {
namespace {

namespace fs = std::filesystem;

// Runs the save tool through the shell and checks its exit code, its two output streams and the
// save file it leaves behind. The fixture owns a temporary directory that holds the saves, the
// redirected streams and the lock file, and removes it after the test. Tests first put a save in
// place, then run a dump or a write and compare what comes back with known bytes, JSON text or a
// fragment of a message. Without the RAILSLIDE_SAVE_TOOL macro they are skipped.
constexpr const char* kWorkedExampleJson =
    R"({"sMoney":7,"sTrains":[1,0],"sTrain":0,"levelIndex":1,"totalStars":[3,0,0],"levelOpen":[1,1,0]})";

struct ToolRun {
  // Is -1 when the command did not exit normally, so such a run matches neither the 0 nor the 1
  // that the tests expect.
  int exitCode;
  std::string out;
  std::string err;
};

class SaveToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef RAILSLIDE_SAVE_TOOL
    // GTEST_SKIP returns from SetUp, so the directory is made only when the tool can run. The stub
    // branch in Tool just keeps the test bodies compiling.
    GTEST_SKIP() << "railslide-save is not part of this build";
#endif
    // The process id keeps test processes that run side by side out of each other's files.
    dir_ = fs::temp_directory_path() / ("railslide-save-tool-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
  }

  std::string PathOf(const std::string& name) const {
    return (dir_ / name).string();
  }

  static std::string Slurp(const std::string& path) {
    // Binary mode keeps the bytes unchanged for comparison with encoded saves. A file that cannot
    // be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ToolRun Tool(const std::string& args, const std::string& input = "") const {
#ifdef RAILSLIDE_SAVE_TOOL
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(PathOf("stdin")) << input;
    const std::string command = std::string(RAILSLIDE_SAVE_TOOL) + " " + args + " <" +
                                PathOf("stdin") + " >" + PathOf("stdout") + " 2>" +
                                PathOf("stderr");
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
    // 256. WEXITSTATUS is meaningful only when WIFEXITED holds.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(PathOf("stdout")),
            Slurp(PathOf("stderr"))};
#else
    (void)args;
    (void)input;
    return {};
#endif
  }

  fs::path dir_;
};

TEST_F(SaveToolTest, WriteThenDumpGivesTheGamesBytesAndTheSameJson) {
  const std::string file = PathOf("gameData.sv");
  ToolRun r = Tool("write " + file, kWorkedExampleJson);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  Save expected;
  // sTrain is not set here, so its default has to encode like the 0 in the JSON for the bytes to
  // match.
  expected.sMoney = 7;
  expected.sTrains = MakeIntArray({1, 0});
  expected.levelIndex = 1;
  expected.totalStars = MakeIntArray({3, 0, 0});
  expected.levelOpen = MakeIntArray({1, 1, 0});
  const std::vector<uint8_t> bytes = EncodeSave(expected);
  EXPECT_EQ(Slurp(file), std::string(bytes.begin(), bytes.end()));

  r = Tool("dump " + file);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The comparison is character by character, so the member order and the lack of spaces in the
  // constant are part of what is expected.
  EXPECT_EQ(r.out, std::string(kWorkedExampleJson) + "\n");

  // Covers both ends of the 32-bit signed range, and a null array next to an empty one, which must
  // stay distinct through the file.
  const std::string nulls =
      R"({"sMoney":-1,"sTrains":null,"sTrain":2147483647,"levelIndex":-2147483648,"totalStars":[],"levelOpen":null})";
  ASSERT_EQ(Tool("write " + file, nulls).exitCode, 0);
  EXPECT_EQ(Tool("dump " + file).out, nulls + "\n");
}

TEST_F(SaveToolTest, BadInputGivesAMessageAndExitCodeOneAndLeavesTheFile) {
  const std::string file = PathOf("gameData.sv");
  ASSERT_EQ(Tool("write " + file, kWorkedExampleJson).exitCode, 0);
  const std::string before = Slurp(file);
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message is a fragment searched for in stderr. 2147483648 is one past the largest 32-bit
  // signed value, and the 0.5 sits at index 1, so the message must carry that index.
  const Case cases[] = {
      {R"({"sMoney":7)", "parse error"},
      {R"([1,2])", "expected a JSON object"},
      {R"({"sMoney":7,"sTrains":null,"sTrain":0,"levelIndex":1,"totalStars":null})",
       "missing member \"levelOpen\""},
      {R"({"sMoney":7,"sMoney":8,"sTrains":null,"sTrain":0,"levelIndex":1,"totalStars":null,"levelOpen":null})",
       "member \"sMoney\" appears twice"},
      {R"({"sMoney":7,"sTrains":null,"sTrain":0,"levelIndex":1,"totalStars":null,"levelOpen":null,"gold":1})",
       "unknown member \"gold\""},
      {R"({"sMoney":2147483648,"sTrains":null,"sTrain":0,"levelIndex":1,"totalStars":null,"levelOpen":null})",
       "member \"sMoney\" must be an integer"},
      {R"({"sMoney":7,"sTrains":[1,0.5],"sTrain":0,"levelIndex":1,"totalStars":null,"levelOpen":null})",
       "member \"sTrains\"[1] must be an integer"},
      {R"({"sMoney":7,"sTrains":"1,0","sTrain":0,"levelIndex":1,"totalStars":null,"levelOpen":null})",
       "member \"sTrains\" must be an array"},
  };
  // Completes an object that begins with sMoney, so that sMoney is the only member at fault in the
  // inputs built from it.
  const std::string members =
      R"("sTrains":null,"sTrain":0,"levelIndex":1,"totalStars":null,"levelOpen":null})";
  const std::string deep(70000, '[');
  // Gives sMoney a string of 524288 characters where an integer belongs.
  const std::string longLine = R"({"sMoney":")" + std::string(1 << 19, 'x') + "\"," + members;
  const std::vector<std::pair<std::string, std::string>> hostile = {
      {R"({"sMoney":1e400,)" + members, "sMoney"},
      {deep, "nest"},
      {longLine, "sMoney"},
  };
  for (const auto& [json, message] : hostile) {
    SCOPED_TRACE(json.substr(0, 40));
    const ToolRun r = Tool("write " + file, json);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err.substr(0, 300);
    // Keeps the tool from echoing its input: repeating the long string would run to over half a
    // million characters.
    EXPECT_LT(r.err.size(), 400u);
    EXPECT_EQ(Slurp(file), before);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const ToolRun r = Tool("write " + file, c.json);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(file), before);
  }

  // Losing the last three bytes makes the data end early. The dump must report an offset and print
  // no partial JSON.
  std::string truncated = before.substr(0, before.size() - 3);
  std::ofstream(PathOf("short.sv"), std::ios::binary) << truncated;
  ToolRun r = Tool("dump " + PathOf("short.sv"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("offset "), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());

  r = Tool("dump " + PathOf("absent.sv"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no such file"), std::string::npos) << r.err;
}

TEST_F(SaveToolTest, WriteRefusesWhileTheGameHoldsTheFolder) {
  const std::string file = PathOf("gameData.sv");
  ASSERT_EQ(Tool("write " + file, kWorkedExampleJson).exitCode, 0);
  const std::string before = Slurp(file);
  // An flock belongs to the open file description, so the tool's own open of this file conflicts
  // with it. O_CLOEXEC keeps the descriptor from passing to the shell, which leaves this process
  // as the only holder once the shell has started.
  const int held = ::open(PathOf("railslide.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::string other =
      R"({"sMoney":1,"sTrains":null,"sTrain":0,"levelIndex":0,"totalStars":null,"levelOpen":null})";
  const ToolRun r = Tool("write " + file, other);
  ::close(held);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("the game is running"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(file), before);
  // The same JSON is accepted once the lock is released, so the refusal came from the lock and not
  // from the input.
  EXPECT_EQ(Tool("write " + file, other).exitCode, 0);
}

// Far past any real save: the game would rewrite it at every save, so neither side takes it.
TEST_F(SaveToolTest, SavesOverOneMebibyteAreRefused) {
  const std::string file = PathOf("gameData.sv");
  Save big;
  big.totalStars = MakeIntArray(std::vector<int32_t>(300000, 3));
  // Written through the engine because the tool itself refuses to produce a save this large.
  ASSERT_TRUE(engine::WriteFileAtomic(file, EncodeSave(big)).ok);
  ToolRun r = Tool("dump " + file);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("more than 1 MiB"), std::string::npos) << r.err;

  std::string json =
      R"({"sMoney":0,"sTrains":null,"sTrain":0,"levelIndex":0,"levelOpen":null,"totalStars":[0)";
  // The text comes to about 600000 bytes, below 1048576, so the limit has to apply to the encoded
  // save and not to the length of the JSON.
  for (int i = 0; i < 300000; ++i) json += ",3";
  json += "]}";
  // Removes the oversized save from the first half, so that the last check can show the refused
  // write created no file.
  fs::remove(file);
  r = Tool("write " + file, json);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("more than 1 MiB"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace railslide
