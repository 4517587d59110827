// Preference store persistence: round trip, defaults, and a corrupt file kept aside.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>
#include <fstream>

#include "engine/core/data_folder.h"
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
  EXPECT_FALSE(std::filesystem::exists(Preferences::FilePath() + ".tmp"));
}

TEST_F(PreferencesTest, CorruptFileIsReportedKeptAsideAndDefaultsUsed) {
  const std::string bad = "int sl 1\nint selectedTrain banana\n";
  ASSERT_TRUE(WriteFileAtomic(Preferences::FilePath(), bad).ok);
  Preferences::Reload();
  LogCapture log;
  EXPECT_EQ(Preferences::GetInt("sl", 0), 0);
  ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_NE(log.Entries()[0].text.find("line 2"), std::string::npos);
  std::string error;
  auto kept = ReadFileBytes(Preferences::FilePath() + ".corrupt", &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(std::string(kept->begin(), kept->end()), bad);
  // The next write replaces the broken file; the copy aside stays as it was.
  Preferences::SetInt("sl", 1);
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("sl", 0), 1);
  kept = ReadFileBytes(Preferences::FilePath() + ".corrupt", &error);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), bad);
}

}  // namespace
}  // namespace engine
