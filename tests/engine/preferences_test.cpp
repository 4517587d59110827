// Preference store persistence: round trip, defaults, and a corrupt file kept aside.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/data_folder.h"
#include "engine/core/file_writer.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"

namespace engine {
namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("railslide-prefs-" + std::to_string(::getpid()) + "-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    DataFolder::SetOverride(dir.string());
    Preferences::Reload();
  }
  void TearDown() override {
    FileWriter::Flush();
    SetFileWrittenHook(nullptr);
    DataFolder::Reset();
    Preferences::Reload();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(PreferencesTest, RoundTripAcrossReloadsWithDefaults) {
  EXPECT_EQ(Preferences::GetInt("sl", 0), 0);
  EXPECT_FLOAT_EQ(Preferences::GetFloat("savedVolume", 1.0f), 1.0f);
  Preferences::SetInt("sl", 1);
  Preferences::SetInt("selectedTrain", -3);
  Preferences::SetFloat("savedVolume", 0.1f);
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("sl", 0), 1);
  EXPECT_EQ(Preferences::GetInt("selectedTrain", 0), -3);
  EXPECT_EQ(Preferences::GetFloat("savedVolume", 1.0f), 0.1f);  // exact: written with 9 digits
  EXPECT_EQ(Preferences::GetInt("savedVolume", 7), 7);          // wrong kind reads the default
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), Preferences::kFileName) << "a temporary file is left behind";
}

// The backend names the data folder only as its window opens; a value read before (the full
// screen choice) must not keep the store on the earlier folder, which the browser never keeps.
TEST_F(PreferencesTest, TheStoreFollowsTheDataFolderWhenItChanges) {
  EXPECT_EQ(Preferences::GetInt("sl", 0), 0);  // read from the first folder, which has no file
  const std::filesystem::path later = dir / "later";
  std::filesystem::create_directories(later);
  std::ofstream(later / Preferences::kFileName) << "int sl 1\n";
  DataFolder::SetOverride(later.string());
  EXPECT_EQ(Preferences::GetInt("sl", 0), 1);
  Preferences::SetInt("selectedTrain", 2);
  FileWriter::Flush();
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("selectedTrain", 0), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / Preferences::kFileName))
      << "written to the old folder";
}

// Every float comes back bit for bit, the ones that need all nine digits among them.
TEST_F(PreferencesTest, FloatsComeBackExactly) {
  const float values[] = {0.1f, 1.0f / 3.0f, 0.70710677f, 123456.79f, 1e-7f, -2.5f};
  for (size_t i = 0; i < std::size(values); ++i) {
    Preferences::SetFloat("f" + std::to_string(i), values[i]);
  }
  Preferences::Reload();
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(Preferences::GetFloat("f" + std::to_string(i), 0), values[i]) << i;
  }
}

// A line is three words between any of the C locale's white space, as a stream read them.
TEST(PreferencesText, ALineIsThreeWordsBetweenWhiteSpace) {
  const struct {
    std::string_view line;
    bool good;
  } cases[] = {
      {"int sl 1", true},      {"int\tsl  1\r", true},  {"  float v 0.5 \f", true},
      {"\vint sl 1", true},    {"int sl 1 2", false},   {"int sl", false},
      {"int s\x01l 1", false}, {"int sl 1\x01", false}, {"int sl\x85 1", false},
  };
  for (const auto& c : cases) {
    const PreferencesText parsed = ParsePreferences(c.line);
    EXPECT_EQ(parsed.problems.empty(), c.good) << testing::PrintToString(std::string(c.line));
    EXPECT_EQ(parsed.entries.size(), c.good ? 1u : 0u)
        << testing::PrintToString(std::string(c.line));
  }
}

// A damaged line costs only that entry; each different damaged file gets its own copy.
TEST_F(PreferencesTest, DamagedLinesAreDroppedAloneAndEachDamagedFileIsKept) {
  const std::string first = "int sl 1\nint selectedTrain banana\nfloat savedVolume 0\nnoise\n";
  const std::string second = "int sl 1\nfloat savedVolume inf\n";
  std::string error;
  const auto kept = [&](const std::string& suffix) {
    auto bytes = ReadFileBytes(Preferences::FilePath() + suffix, &error);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none: " + error + ")";
  };
  ASSERT_TRUE(WriteFileAtomic(Preferences::FilePath(), first).ok);
  Preferences::Reload();
  {
    LogCapture log;
    EXPECT_EQ(Preferences::GetInt("sl", 0), 1);
    EXPECT_EQ(Preferences::GetFloat("savedVolume", 1.0f), 0.0f);
    EXPECT_EQ(Preferences::GetInt("selectedTrain", 7), 7);
    ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_NE(log.Entries()[0].text.find("line 2"), std::string::npos) << log.Entries()[0].text;
    EXPECT_NE(log.Entries()[0].text.find("line 4"), std::string::npos) << log.Entries()[0].text;
    EXPECT_NE(log.Entries()[0].text.find("kept as " + Preferences::FilePath() + ".corrupt"),
              std::string::npos);
  }
  EXPECT_EQ(kept(".corrupt"), first);
  // The next write keeps the good entries and replaces the damaged file.
  Preferences::SetInt("selectedTrain", 2);
  EXPECT_EQ(kept(""), "float savedVolume 0\nint selectedTrain 2\nint sl 1\n");

  ASSERT_TRUE(WriteFileAtomic(Preferences::FilePath(), second).ok);
  Preferences::Reload();
  LogCapture log;
  EXPECT_EQ(Preferences::GetInt("sl", 0), 1);
  ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_NE(log.Entries()[0].text.find("kept as " + Preferences::FilePath() + ".corrupt.1"),
            std::string::npos)
      << log.Entries()[0].text;
  EXPECT_EQ(kept(".corrupt"), first);
  EXPECT_EQ(kept(".corrupt.1"), second);
}

// Every file the writer replaced, in order (the hook runs on the writer's thread, and is read
// after a flush).
std::vector<std::string>& Written() {
  static std::vector<std::string> paths;
  return paths;
}

std::string FileText(const std::string& path) {
  std::string error;
  const auto bytes = ReadFileBytes(path, &error);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(none: " + error + ")";
}

// A file far over its size keeps the good lines of its first MiB, moved aside whole, and the
// file in place holds those lines again at once, so the next start reads them too.
TEST_F(PreferencesTest, AnOversizedFileKeepsTheGoodLinesOfItsStartAndAWholeCopy) {
  std::filesystem::create_directories(dir);
  const std::string text =
      "int sl 1\nfloat savedVolume 0.5\n" + std::string(1600000, 'x') + "\nint selectedTrain 2\n";
  ASSERT_TRUE(WriteFileAtomic(Preferences::FilePath(), text).ok);
  Preferences::Reload();
  LogCapture log;
  EXPECT_EQ(Preferences::GetInt("sl", 0), 1);
  EXPECT_EQ(Preferences::GetFloat("savedVolume", 1.0f), 0.5f);
  ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
  const std::string& line = log.Entries()[0].text;
  EXPECT_NE(line.find("more than 1 MiB"), std::string::npos) << line;
  EXPECT_NE(line.find("kept as " + Preferences::FilePath() + ".corrupt"), std::string::npos)
      << line;
  FileWriter::Flush();
  EXPECT_EQ(std::filesystem::file_size(Preferences::FilePath() + ".corrupt"), text.size());
  EXPECT_EQ(FileText(Preferences::FilePath()), "float savedVolume 0.5\nint sl 1\n");
}

// Queued writes start at the frame's end, keep the order they were first queued in, and a file
// queued again before its write only gets its newest content written; a failure is reported once,
// on the flushing thread, naming the file.
TEST_F(PreferencesTest, QueuedWritesKeepTheirOrderAndOnlyTheNewestContent) {
  std::filesystem::create_directories(dir);
  Written().clear();
  SetFileWrittenHook([](const std::string& path) { Written().push_back(path); });
  const std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string();
  FileWriter::Queue(a, std::string_view("first"), nullptr);
  FileWriter::Queue(b, std::string_view("only"), nullptr);
  FileWriter::Queue(a, std::string_view("second"), nullptr);
  static std::vector<std::string> failures;
  failures.clear();
  const std::string lost = (dir / "no-such-folder" / "c.txt").string();
  FileWriter::Queue(lost, std::string_view("x"),
                    [](const std::string& error) { failures.push_back(error); });
  EXPECT_FALSE(std::filesystem::exists(a)) << "written before the frame ended";
  FileWriter::EndOfFrame();
  FileWriter::Flush();
  EXPECT_EQ(Written(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(FileText(a), "second");
  EXPECT_EQ(FileText(b), "only");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find(lost), std::string::npos) << failures[0];
  FileWriter::Flush();
  EXPECT_EQ(failures.size(), 1u) << "a failure is reported once";
}

// A held frame's writes go with the next frame's, and a flush (the game closing) never leaves
// them behind.
TEST_F(PreferencesTest, AHeldFramesWritesGoWithTheNextFrame) {
  std::filesystem::create_directories(dir);
  const std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string();
  FileWriter::Queue(a, std::string_view("first"), nullptr);
  FileWriter::HoldThisFrame();
  FileWriter::EndOfFrame();
  EXPECT_FALSE(std::filesystem::exists(a)) << "written at the held frame's end";
  FileWriter::Queue(a, std::string_view("second"), nullptr);
  FileWriter::EndOfFrame();
  FileWriter::WaitUntilWritten();
  EXPECT_EQ(FileText(a), "second");
  FileWriter::Queue(b, std::string_view("closing"), nullptr);
  FileWriter::HoldThisFrame();
  FileWriter::Flush();
  EXPECT_EQ(FileText(b), "closing");
  // A hold lasts one frame's end, a flush or not.
  FileWriter::EndOfFrame();
  FileWriter::Queue(a, std::string_view("third"), nullptr);
  FileWriter::EndOfFrame();
  FileWriter::WaitUntilWritten();
  EXPECT_EQ(FileText(a), "third");
}

// A read is answered from its file's queued write or the one under way, the newest content first,
// without waiting for the disk; other files are read from the disk. The writer is held inside the
// first file's write (the written hook) until the test lets it go.
TEST_F(PreferencesTest, AReadIsAnsweredFromItsFilesQueuedWrite) {
  std::filesystem::create_directories(dir);
  const std::string held = (dir / "held.txt").string(), behind = (dir / "behind.txt").string(),
                    other = (dir / "other.txt").string();
  ASSERT_TRUE(WriteFileAtomic(other, std::string("on disk")).ok);
  static std::mutex mutex;
  static std::condition_variable changed;
  static bool inWrite = false, letGo = false, writeDone = false;
  static std::string heldPath;
  inWrite = letGo = writeDone = false;
  heldPath = held;
  SetFileWrittenHook([](const std::string& path) {
    if (path != heldPath) return;
    std::unique_lock lock(mutex);
    inWrite = true;
    changed.notify_all();
    // Generous: the test lets go at once; only a read that wrongly waits keeps it here.
    changed.wait_for(lock, std::chrono::seconds(60), [] { return letGo; });
    writeDone = true;
  });
  FileWriter::Queue(held, std::string_view("held"), nullptr);
  FileWriter::Queue(behind, std::string_view("behind"), nullptr);
  FileWriter::EndOfFrame();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [] { return inWrite; }));
  }
  EXPECT_EQ(FileText(other), "on disk");
  EXPECT_EQ(KindOf(other), PathKind::File);
  EXPECT_EQ(FileText(held), "held");
  EXPECT_EQ(FileText(behind), "behind");
  EXPECT_EQ(KindOf(behind), PathKind::File);
  FileWriter::Queue(held, std::string_view("newer"), nullptr);
  EXPECT_EQ(FileText(held), "newer");
  std::string error;
  EXPECT_FALSE(ReadFileBytes(behind, &error, 3));
  EXPECT_NE(error.find("6 bytes, more than 3 bytes"), std::string::npos) << error;
  {
    std::lock_guard lock(mutex);
    EXPECT_FALSE(writeDone) << "a read waited for the held write";
    letGo = true;
  }
  changed.notify_all();
  FileWriter::Flush();
  EXPECT_FALSE(FileWriter::Pending(held));
  std::ifstream onDisk(held);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(onDisk), {}), "newer");
}

// A file written at once after a queued write of it keeps the newer content: the queued one goes
// first.
TEST_F(PreferencesTest, AWriteAfterAQueuedOneOfTheSameFileKeepsItsContent) {
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "a.txt").string();
  FileWriter::Queue(path, std::string_view("queued"), nullptr);
  ASSERT_TRUE(WriteFileAtomic(path, std::string("direct")).ok);
  FileWriter::Flush();
  std::ifstream onDisk(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(onDisk), {}), "direct");
}

// Writes held over a frame's end (the first frame, until it is shown) still reach the disk when the
// run ends before they are let go.
TEST_F(PreferencesTest, AHeldWriteIsWrittenByAFlush) {
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "held.txt").string();
  FileWriter::HoldThisFrame();
  FileWriter::Queue(path, std::string_view("kept"), nullptr);
  FileWriter::EndOfFrame();
  EXPECT_EQ(FileText(path), "kept");
  FileWriter::Flush();
  std::ifstream onDisk(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(onDisk), {}), "kept");
}

// The several values one frame sets cost one write, a value set again unchanged costs none, and a
// read sees what was set even before the write has run.
TEST_F(PreferencesTest, OneFramesChangesAreOneWrite) {
  EXPECT_EQ(Preferences::GetInt("sl", 0), 0);  // loaded: the folder is made
  Written().clear();
  SetFileWrittenHook([](const std::string& path) { Written().push_back(path); });
  Preferences::SetInt("sl", 1);
  Preferences::SetInt("selectedTrain", 4);
  Preferences::SetFloat("savedVolume", 0.5f);
  EXPECT_EQ(FileText(Preferences::FilePath()),
            "float savedVolume 0.5\nint selectedTrain 4\nint sl 1\n");
  EXPECT_TRUE(Written().empty()) << "the read waited for the disk";
  FileWriter::Flush();
  EXPECT_EQ(Written().size(), 1u);
  Preferences::SetInt("sl", 1);
  FileWriter::Flush();
  EXPECT_EQ(Written().size(), 1u);
  Preferences::SetInt("sl", 0);
  FileWriter::Flush();
  EXPECT_EQ(Written().size(), 2u);
  EXPECT_EQ(FileText(Preferences::FilePath()),
            "float savedVolume 0.5\nint selectedTrain 4\nint sl 0\n");
}

}  // namespace
}  // namespace engine
