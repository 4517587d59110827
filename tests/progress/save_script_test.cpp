// The save component in a scene: first start, load, unreadable files, failed writes, start order.
#include "progress/save_script.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/file_writer.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "progress/preference_keys.h"
#include "progress/save_codec.h"
#include "progress/save_file.h"
#include "progress/save_notices.h"
#include "tests/support/save_folder_fixture.h"

namespace railslide {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Runs SaveScript and its LevelData record in a real engine against files in a temporary folder
// made for each fixture test; the last test exercises LevelData alone. Start builds the scene and
// steps one frame, in which the component loads or creates the save, and the test then looks at
// the record, the log and the files. A file that cannot be read must neither change the record nor
// be lost. Two tests fork a child, one to try a save it may not read and one to be killed while
// saving. Author sets the values ExpectAuthored checks, so both change together.
void Author(LevelData& d) {
  d.money = 4;
  d.trainsList = MakeIntArray({1, 0, 0});
  d.selectedTrain = 2;
  d.selectedLevel = 0;
  d.totalStars = MakeIntArray({0, 0, 0, 0});
  d.levelOpen = MakeIntArray({1, 0, 0, 0});
}

void ExpectAuthored(const LevelData& d) {
  EXPECT_EQ(d.money, 4);
  EXPECT_EQ(*d.trainsList, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(d.selectedTrain, 2);
  EXPECT_EQ(d.selectedLevel, 0);
  EXPECT_EQ(*d.totalStars, (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(*d.levelOpen, (std::vector<int32_t>{1, 0, 0, 0}));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string error;
  auto bytes = engine::ReadFileBytes(path, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

// Whether any line at `level` holds `part`.
bool Mentions(const engine::LogCapture& log, LogLevel level, const std::string& part) {
  for (const auto& e : log.Entries()) {
    if (e.level == level && e.text.find(part) != std::string::npos) return true;
  }
  return false;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(engine::WriteFileAtomic(path, bytes).ok);
}

// Reads the record in its own first frame; started after the save component, it must see the
// loaded values.
class RecordReader : public engine::Component {
 public:
  engine::Handle<LevelData> levelData;
  int32_t moneyAtStart = -1;
  void OnStart() override { moneyAtStart = levelData->money; }
};

class SaveScriptTest : public testing::SaveFolderFixture {
 protected:
  struct Scene {
    // Plain pointers into the engine's scene, so they must not be used once that engine is gone.
    LevelData* data;
    SaveScript* script;
  };

  // A scene node as the content authors it: the record first, then its save component.
  static Scene Build(engine::Engine& engine) {
    engine::Node* node = engine.ActiveScene().CreateNode("Progress");
    auto* data = node->AddComponent<LevelData>();
    Author(*data);
    auto* script = node->AddComponent<SaveScript>();
    script->levelData = data;
    return {data, script};
  }

  static Scene Start(engine::Engine& engine) {
    Scene s = Build(engine);
    // One frame is enough for OnStart to run, so the record holds its loaded values on return.
    engine.Step(1.0 / 30);
    return s;
  }
};

TEST_F(SaveScriptTest, FirstStartWritesTheAuthoredRecordAndTheNextStartReadsIt) {
  {
    // The block ends the first engine before the second starts, so the second can learn the
    // progress only from the files.
    engine::Engine engine;
    engine::LogCapture log;
    Scene s = Start(engine);
    EXPECT_EQ(s.script->savePath, SavePath());
    EXPECT_EQ(log.Count(LogLevel::Info, "No existing save."), 1);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    ExpectAuthored(*s.data);
    EXPECT_EQ(engine::Preferences::GetInt(kSelectedTrainKey, -1), 2);

    const SaveFileResult file = ReadSaveFile(SavePath());
    ASSERT_EQ(file.status, SaveFileResult::Status::Loaded) << file.error;
    EXPECT_EQ(file.save->sMoney, 4);
    EXPECT_EQ(*file.save->levelOpen, (std::vector<int32_t>{1, 0, 0, 0}));

    s.data->money = 9;
    s.data->SetStars(1, 3);
    s.data->SetLevelOpen(1, 1);
    s.data->selectedLevel = 1;
    s.script->SaveData();
  }
  engine::Engine engine;
  engine::LogCapture log;
  Scene s = Start(engine);
  // A good load logs nothing at all. The text after << is evaluated only when the check fails, so
  // Entries()[0] is not touched while the list is empty.
  EXPECT_EQ(log.Entries().size(), 0u) << log.Entries()[0].text;
  EXPECT_EQ(s.data->money, 9);
  EXPECT_EQ(s.data->selectedLevel, 1);
  EXPECT_EQ(*s.data->totalStars, (std::vector<int32_t>{0, 3, 0, 0}));
  EXPECT_EQ(*s.data->levelOpen, (std::vector<int32_t>{1, 1, 0, 0}));
}

TEST_F(SaveScriptTest, SaveComponentStartsBeforeTheRecordsReaders) {
  Save stored;
  stored.sMoney = 77;
  ASSERT_TRUE(WriteSaveFile(SavePath(), stored).ok);
  engine::Engine engine;
  engine::Node* node = engine.ActiveScene().CreateNode("Game");
  auto* reader = node->AddComponent<RecordReader>();  // created first, starts later
  Scene s = Build(engine);
  reader->levelData = s.data;
  engine.Step(1.0 / 30);
  EXPECT_EQ(reader->moneyAtStart, 77);
}

TEST_F(SaveScriptTest, LoadTakesTheFilesArraysWhateverTheirLengthsButNeverShared) {
  // One array stands behind three members, and the file keeps that sharing. If loading kept it
  // too, setting stars would also change levelOpen and trainsList.
  const IntArray shared = MakeIntArray({1, 1});
  Save stored;
  stored.sMoney = -3;  // negative values come back as written
  stored.sTrains = shared;
  stored.sTrain = 0;
  stored.levelIndex = 7;
  stored.totalStars = shared;  // shorter than authored, and one array for three members
  stored.levelOpen = shared;
  ASSERT_TRUE(WriteSaveFile(SavePath(), stored).ok);

  engine::Engine engine;
  Scene s = Start(engine);
  EXPECT_EQ(s.data->money, -3);
  EXPECT_EQ(s.data->selectedLevel, 7);
  EXPECT_EQ(s.data->totalStars->size(), 2u);

  // Stars written for one level must not unlock levels or take away a vehicle.
  EXPECT_EQ(s.data->GetStars(s.data->selectedLevel), 0);
  // Level 7 lies past the two stored entries: reading gives 0, and writing grows the array to
  // eight with zeros between.
  EXPECT_TRUE(s.data->SetStars(s.data->selectedLevel, 3));
  EXPECT_TRUE(s.data->SetStars(0, 3));
  EXPECT_EQ(*s.data->levelOpen, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(*s.data->trainsList, (std::vector<int32_t>{1, 1}));
  s.script->SaveData();
  s.script->LoadData();
  EXPECT_EQ(*s.data->totalStars, (std::vector<int32_t>{3, 1, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(*s.data->levelOpen, (std::vector<int32_t>{1, 1}));

  // Longer than authored: kept whole.
  stored.totalStars = MakeIntArray(std::vector<int32_t>(40, 2));
  stored.levelOpen = nullptr;
  ASSERT_TRUE(WriteSaveFile(SavePath(), stored).ok);
  s.script->LoadData();
  EXPECT_EQ(s.data->totalStars->size(), 40u);
  EXPECT_EQ(s.data->levelOpen, nullptr);
  EXPECT_EQ(s.data->GetLevelOpen(0), 0);
}

TEST_F(SaveScriptTest, StarsAndUnlockMarksOutOfRangeAreBroughtIntoRangeWithAWarning) {
  Save stored;
  stored.sMoney = std::numeric_limits<int32_t>::min();
  // Stars are clamped to 0..3: 4 and the largest integer become 3 and -1 becomes 0, which makes
  // the 3 stars of the warning. The unlock marks 2 and -5 both become 0, the 2 marks it also
  // counts.
  stored.totalStars = MakeIntArray({3, 4, -1, std::numeric_limits<int32_t>::max(), 0});
  stored.levelOpen = MakeIntArray({1, 2, -5, 0});
  stored.sTrains = MakeIntArray({1, 7});
  ASSERT_TRUE(WriteSaveFile(SavePath(), stored).ok);
  engine::Engine engine;
  engine::LogCapture log;
  Scene s = Start(engine);
  EXPECT_EQ(*s.data->totalStars, (std::vector<int32_t>{3, 3, 0, 3, 0}));
  EXPECT_EQ(*s.data->levelOpen, (std::vector<int32_t>{1, 0, 0, 0}));  // locked, as they were shown
  EXPECT_EQ(*s.data->trainsList, (std::vector<int32_t>{1, 7}));  // not owned, as any value but 1
  EXPECT_EQ(s.data->money, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_TRUE(Mentions(log, LogLevel::Warning, "3 stars"));
  EXPECT_TRUE(Mentions(log, LogLevel::Warning, "2 unlock marks"));
}

// An unreadable file is moved aside whole, never read whole, and the player is told: the record
// keeps its values and the next save starts a new file.
TEST_F(SaveScriptTest, UnreadableFileIsMovedAsideAndThePlayerIsTold) {
  Save other;
  other.sMoney = 50;
  const std::vector<uint8_t> valid = EncodeSave(other);
  std::vector<uint8_t> foreign = valid;
  const std::string className = "\x04Save";
  const auto name = std::search(foreign.begin(), foreign.end(), className.begin(), className.end());
  ASSERT_NE(name, foreign.end());
  name[3] = 'X';  // a root of class "SaXe"
  const std::vector<std::vector<uint8_t>> badFiles = {
      std::vector<uint8_t>(valid.begin(), valid.end() - 1),  // cut short
      foreign,                                               // a root of another class
      {},                                                    // empty
  };
  for (size_t i = 0; i < badFiles.size(); ++i) {
    SCOPED_TRACE(i);
    SaveNotices::Reset();
    WriteBytes(SavePath(), badFiles[i]);
    engine::Engine engine;
    engine::LogCapture log;
    Scene s = Start(engine);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "No existing save."));
    ExpectAuthored(*s.data);

    const std::string keptName =
        std::string("gameData.sv.corrupt") + (i ? "." + std::to_string(i) : "");
    const std::string kept = dir_ + "/" + keptName;
    EXPECT_EQ(ReadBytes(kept), badFiles[i]);
    EXPECT_FALSE(fs::exists(SavePath())) << "moved, not copied";
    const std::string& line = log.Entries().at(0).text;
    EXPECT_NE(line.find("kept as " + kept), std::string::npos) << line;
    EXPECT_EQ(line.find("progress left as it was"), std::string::npos) << line;
    const std::optional<SaveNotice> notice = SaveNotices::Take();
    ASSERT_TRUE(notice) << "the player is not told";
    EXPECT_EQ(notice->msgid, kUnreadableSaveNotice);
    EXPECT_EQ(notice->argument, keptName);

    s.script->SaveData();
    engine::FileWriter::Flush();
    ASSERT_EQ(ReadSaveFile(SavePath()).status, SaveFileResult::Status::Loaded);
    EXPECT_EQ(ReadBytes(kept), badFiles[i]);
  }
}

// A save of a gigabyte is refused without being read and kept by a rename: the kept file is the
// same file on disk.
TEST_F(SaveScriptTest, AHugeSaveIsMovedNotRead) {
  WriteBytes(SavePath(), {});
  fs::resize_file(SavePath(), 1ull << 30);
  struct stat before {};
  ASSERT_EQ(::stat(SavePath().c_str(), &before), 0);
  engine::Engine engine;
  engine::LogCapture log;
  Scene s = Start(engine);
  EXPECT_TRUE(Mentions(log, LogLevel::Error, "more than 1 MiB"));
  struct stat kept {};
  ASSERT_EQ(::stat((SavePath() + ".corrupt").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino, before.st_ino);
  ExpectAuthored(*s.data);
}

// With no room for another copy the damaged file is the only trace of the player's progress: it
// stays as it is, and this run's progress goes to a file beside it, which the next start reads.
TEST_F(SaveScriptTest, AnUnreadableFileThatCannotBeKeptAsideIsNeverReplaced) {
  const std::vector<uint8_t> damaged = {0, 1, 2, 3};
  WriteBytes(SavePath(), damaged);
  // Fills ten names, .corrupt and .corrupt.1 to .corrupt.9. Each holds bytes other than the
  // damaged file's, so none of them can pass for a copy of it already kept.
  for (int n = 0; n < 10; ++n)
    WriteBytes(SavePath() + ".corrupt" + (n ? "." + std::to_string(n) : ""),
               {9, static_cast<uint8_t>(n)});
  const std::string recovered = dir_ + "/gameData-recovered.sv";
  {
    engine::Engine engine;
    engine::LogCapture log;
    Scene s = Start(engine);
    EXPECT_TRUE(Mentions(log, LogLevel::Error, "10 earlier copies are kept already"));
    EXPECT_EQ(s.script->savePath, recovered);
    s.data->money = 500;
    s.script->SaveData();
  }
  EXPECT_EQ(ReadBytes(SavePath()), damaged);
  ASSERT_EQ(ReadSaveFile(recovered).status, SaveFileResult::Status::Loaded);

  engine::Engine engine;
  Scene s = Start(engine);
  // The damaged file still lies at the usual path, so 500 can come only from the recovered one.
  EXPECT_EQ(s.data->money, 500);
  EXPECT_EQ(ReadBytes(SavePath()), damaged);
}

// A save the player's account may not read is kept whole under another name, as a damaged one
// is, and the run's progress goes to a new save file. Root reads everything, so as root the game
// runs in a child that has become "nobody".
TEST_F(SaveScriptTest, ASaveThePlayerMayNotReadIsKeptAsideWhole) {
  Save stored;
  stored.sMoney = 500;
  stored.totalStars = MakeIntArray({3, 3, 3});
  ASSERT_TRUE(WriteSaveFile(SavePath(), stored).ok);
  const std::vector<uint8_t> before = ReadBytes(SavePath());
  ASSERT_EQ(::chmod(SavePath().c_str(), 0), 0);
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    {
      engine::Engine engine;
      Scene s = Start(engine);
      s.data->money = 7;
      s.script->SaveData();
      engine::FileWriter::Flush();
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string kept = SavePath() + ".corrupt";
  ASSERT_EQ(::chmod(kept.c_str(), 0644), 0);
  EXPECT_EQ(ReadBytes(kept), before);
  const SaveFileResult now = ReadSaveFile(SavePath());
  ASSERT_EQ(now.status, SaveFileResult::Status::Loaded) << now.error;
  EXPECT_EQ(now.save->sMoney, 7);
}

// Neither a folder, a pipe nor an oversized file where the save belongs is read as "no save": the
// folder and the pipe stay as they are, and the oversized file is moved aside before a new save.
TEST_F(SaveScriptTest, WhatIsNotASaveFileIsNamedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"folder", [](const std::string& p) { fs::create_directories(p + "/inside"); },
       "is a folder"},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "not a regular file"},
      {"oversized",
       [](const std::string& p) {
         Save big;
         big.totalStars = MakeIntArray(std::vector<int32_t>(300000, 3));
         ASSERT_TRUE(engine::WriteFileAtomic(p, EncodeSave(big)).ok);
       },
       "more than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SavePath());
    c.make(SavePath());
    const auto before = fs::status(SavePath()).type();
    const auto size = fs::is_regular_file(SavePath()) ? fs::file_size(SavePath()) : 0;
    engine::Engine engine;
    engine::LogCapture log;
    Scene s = Start(engine);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "No existing save."));
    EXPECT_TRUE(Mentions(log, LogLevel::Error, c.message))
        << (log.Entries().empty() ? "" : log.Entries()[0].text);
    ExpectAuthored(*s.data);
    s.script->SaveData();
    engine::FileWriter::Flush();
    EXPECT_EQ(fs::status(SavePath()).type(), before);
    if (size) {
      EXPECT_EQ(fs::file_size(SavePath() + ".corrupt"), size) << "the refused file is kept aside";
    }
  }
}

// A save file that is a link: the link stays, and its target takes the progress.
TEST_F(SaveScriptTest, ALinkedSaveIsWrittenThroughTheLink) {
  fs::create_directories(dir_ + "/elsewhere");
  const std::string target = dir_ + "/elsewhere/real.sv";
  Save stored;
  stored.sMoney = 3;
  ASSERT_TRUE(WriteSaveFile(target, stored).ok);
  // The target is relative to the folder that holds the link, not to the working directory.
  fs::create_symlink("elsewhere/real.sv", SavePath());
  engine::Engine engine;
  Scene s = Start(engine);
  EXPECT_EQ(s.data->money, 3);
  s.data->money = 40;
  s.script->SaveData();
  // Renaming a temporary file onto the link's own path would have put a regular file in its place.
  EXPECT_TRUE(fs::is_symlink(SavePath()));
  const SaveFileResult file = ReadSaveFile(target);
  ASSERT_EQ(file.status, SaveFileResult::Status::Loaded) << file.error;
  EXPECT_EQ(file.save->sMoney, 40);
  for (const auto& entry : fs::directory_iterator(dir_ + "/elsewhere"))
    EXPECT_EQ(entry.path().filename(), "real.sv") << "a temporary file is left behind";
}

TEST_F(SaveScriptTest, FailedWriteIsLoggedAfterThePreferenceIsStored) {
  engine::Engine engine;
  Scene s = Start(engine);
  s.script->savePath = dir_ + "/no-such-folder/gameData.sv";
  s.data->selectedTrain = 1;
  engine::LogCapture log;
  s.script->SaveData();
  // The write fails on the writer's thread; the failure is told at the end of the frame.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
  // The frame's end and the flush both lie before the count, so the failure must be reported once,
  // neither lost nor repeated.
  engine.Step(1.0 / 30);
  engine::FileWriter::Flush();
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(engine::Preferences::GetInt(kSelectedTrainKey, -1), 1);
  EXPECT_EQ(s.data->selectedTrain, 1);
}

TEST_F(SaveScriptTest, WithoutARecordNothingIsWritten) {
  engine::Engine engine;
  engine::Node* node = engine.ActiveScene().CreateNode("Progress");
  node->AddComponent<SaveScript>();
  engine::LogCapture log;
  engine.Step(1.0 / 30);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_FALSE(engine::FileExists(SavePath()));
}

// A process saving in a loop is killed at random moments; the file left behind always decodes.
TEST_F(SaveScriptTest, KillDuringSaveLoopLeavesADecodableFile) {
  engine::Engine engine;
  // The first start writes a complete save, so a child killed before its own first write also
  // leaves a readable file.
  Scene s = Start(engine);
  engine::Random::Seed(5);
  // A fork copies only the calling thread, so a write still running on the writer's thread would
  // never finish in the child.
  engine::FileWriter::Flush();  // the writer is idle when the process forks
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Far more turns than fit in the longest delay of 40 ms, so the signal ends the child rather
      // than _exit; the WIFSIGNALED check relies on that.
      for (int32_t i = 0; i < 1000000; ++i) {
        s.data->money = i;
        // The index runs past the four authored levels, so the array grows up to 300 entries and
        // the file with it.
        s.data->SetStars(i % 300, i);  // files of changing length
        s.script->SaveData();
        engine::FileWriter::Flush();
      }
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(engine::Random::Range(1000, 40000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const SaveFileResult file = ReadSaveFile(SavePath());
    ASSERT_EQ(file.status, SaveFileResult::Status::Loaded)
        << "round " << round << ": " << file.error;
  }
}

// Getters return 0 for a missing array, a negative index or one past the end; setters grow the
// array or create it, and refuse an index they cannot serve.
TEST(LevelDataAccess, ReadsPastTheEndGiveZeroAndWritesGrowTheSharedArray) {
  LevelData d;
  EXPECT_EQ(d.GetTrain(0), 0);  // absent arrays
  EXPECT_EQ(d.GetStars(-1), 0);
  d.levelOpen = MakeIntArray({1, 1});
  const IntArray heldElsewhere = d.levelOpen;
  struct Read {
    int32_t index;
    int32_t expected;
  };
  for (const Read& r : {Read{0, 1}, Read{1, 1}, Read{2, 0}, Read{-1, 0}, Read{1 << 30, 0}})
    EXPECT_EQ(d.GetLevelOpen(r.index), r.expected) << r.index;

  EXPECT_TRUE(d.SetLevelOpen(4, 1));
  // Growth happens in place and fills the gap with zeros, so another holder of the array sees it:
  // {1, 1} becomes {1, 1, 0, 0, 1}.
  EXPECT_EQ(*heldElsewhere, (std::vector<int32_t>{1, 1, 0, 0, 1}));
  EXPECT_TRUE(d.SetTrain(1, 1));  // creates the absent array
  EXPECT_EQ(*d.trainsList, (std::vector<int32_t>{0, 1}));

  engine::LogCapture log;
  EXPECT_FALSE(d.SetStars(-1, 3));
  // The largest index would need a length one beyond int32. Both refusals leave the absent array
  // absent and log an error each.
  EXPECT_FALSE(d.SetStars(std::numeric_limits<int32_t>::max(), 3));
  EXPECT_EQ(d.totalStars, nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
}

}  // namespace
}  // namespace railslide
