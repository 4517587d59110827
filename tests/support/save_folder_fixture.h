// A test of its own data folder, emptied before and removed after, and the preferences read
// afresh from it: for the tests that read and write the save file itself.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/data_folder.h"
#include "engine/core/preferences.h"

namespace railslide::testing {

class SaveFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() /
            ("railslide-progress-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::DataFolder::SetOverride(dir_);
    engine::Preferences::Reload();
  }
  void TearDown() override {
    engine::DataFolder::Reset();
    engine::Preferences::Reload();
    std::filesystem::remove_all(dir_);
  }

  std::string SavePath() const { return dir_ + "/gameData.sv"; }

  std::string dir_;
};

}  // namespace railslide::testing
