// The data folder's own housekeeping: leftovers of interrupted writes, and damaged files moved
// aside without being read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/data_folder.h"
#include "engine/core/files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("railslide-datafiles-" + std::to_string(::getpid()) + "-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string At(const std::string& name) const { return (dir / name).string(); }
  void Put(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(WriteFileAtomic(At(name), text).ok);
  }
  // A file of `bytes` that takes no room on disk: big files cost nothing to make.
  void Sparse(const std::string& name, uint64_t bytes) const {
    fs::resize_file(At(name), 0);
    fs::resize_file(At(name), bytes);
  }
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::string Text(const std::string& name) const {
    std::string error;
    const auto bytes = ReadFileBytes(At(name), &error);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none: " + error + ")";
  }

  fs::path dir;
};

// Only the temporary names our own writes make, beside our own files and their kept copies.
TEST_F(DataFilesTest, LeftoverTemporariesOfOurFilesAreRemovedAndNothingElse) {
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {"gameData.sv", false},
      {"gameData.sv.tmp-a1B2c3", true},
      {"preferences.txt.tmp-ZZZZZZ", true},
      {"gameData.sv.corrupt.1.tmp-x0x0x0", true},  // a copy's own unfinished write
      {"gameData.sv.corrupt", false},
      {"notes.txt.tmp-abcdef", false},  // not one of ours
      {"gameData.svX.tmp-abcdef", false},
      {"gameData.sv.tmp-abc", false},  // not the pattern a write makes
      {"gameData.sv.tmp-abcdefg", false},
      {"gameData.sv.tmp-ab_def", false},
  };
  for (const auto& c : cases) Put(c.name, "x");
  fs::create_directories(At("preferences.txt.tmp-folder"));  // a folder is not a leftover
  const std::vector<std::string> names = {"gameData.sv", "preferences.txt"};
  EXPECT_EQ(DataFolder::RemoveLeftovers(dir.string(), names), 3);
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(At(c.name)), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(At("preferences.txt.tmp-folder")));
  EXPECT_EQ(DataFolder::RemoveLeftovers(dir.string(), names), 0);
  EXPECT_EQ(DataFolder::RemoveLeftovers(At("missing"), names), 0);
}

// A damaged file of a gigabyte is moved, not read: the kept name is the same file on disk.
TEST_F(DataFilesTest, ADamagedFileIsRenamedAsideUnderTheNextFreeName) {
  Put("save", "");
  Sparse("save", 1ull << 30);
  const ino_t inode = Inode(At("save"));
  KeptCopy kept = MoveAside(At("save"), ".corrupt", 3);
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_TRUE(kept.moved);
  EXPECT_EQ(kept.path, At("save.corrupt"));
  EXPECT_EQ(Inode(kept.path), inode);
  EXPECT_FALSE(fs::exists(At("save")));

  for (const char* next : {"save.corrupt.1", "save.corrupt.2"}) {
    Put("save", next);
    kept = MoveAside(At("save"), ".corrupt", 3);
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.path, At(next));
    EXPECT_EQ(Text(next), next);
  }
  // Every name taken: the file stays where it is, and the error says why.
  Put("save", "fourth");
  kept = MoveAside(At("save"), ".corrupt", 3);
  EXPECT_FALSE(kept.ok);
  EXPECT_NE(kept.error.find("3 earlier copies are kept already"), std::string::npos) << kept.error;
  EXPECT_EQ(Text("save"), "fourth");
}

// What is not a regular file is left alone; a link keeps pointing where it did while the file it
// names moves aside beside its target.
TEST_F(DataFilesTest, FoldersStayAndLinkedFilesMoveBesideTheirTarget) {
  fs::create_directories(At("folder/inside"));
  const KeptCopy folder = MoveAside(At("folder"), ".corrupt", 3);
  EXPECT_FALSE(folder.ok);
  EXPECT_NE(folder.error.find("is a folder"), std::string::npos) << folder.error;
  EXPECT_TRUE(fs::is_directory(At("folder/inside")));

  fs::create_directories(At("elsewhere"));
  Put("elsewhere/real", "damaged");
  fs::create_symlink("elsewhere/real", At("link"));
  const KeptCopy kept = MoveAside(At("link"), ".corrupt", 3);
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_EQ(kept.path, At("elsewhere/real.corrupt"));
  EXPECT_TRUE(fs::is_symlink(At("link")));
  EXPECT_EQ(Text("elsewhere/real.corrupt"), "damaged");
}

// In a sticky folder another account may add files but not rename ours: the file is copied, in
// pieces, up to a bound; past the bound it is not copied at all, and the error names the bound.
TEST_F(DataFilesTest, WhereRenamingIsRefusedABoundedCopyIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  std::string small(300000, 's');
  Put("small", small);
  Put("large", "");
  Sparse("large", kMaxKeptCopyBytes + 1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    const KeptCopy copied = MoveAside(At("small"), ".corrupt", 3);
    if (!copied.ok || copied.moved || copied.path != At("small.corrupt")) ::_exit(3);
    const KeptCopy refused = MoveAside(At("large"), ".corrupt", 3);
    if (refused.ok || refused.error.find("64 MiB") == std::string::npos) ::_exit(4);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Text("small"), small);
  EXPECT_EQ(Text("small.corrupt"), small);
  EXPECT_FALSE(fs::exists(At("large.corrupt")));
  EXPECT_EQ(fs::file_size(At("large")), kMaxKeptCopyBytes + 1);
}

}  // namespace
}  // namespace engine
