// Atomic writes: whole files or none, also when the slow end of each write (syncing and
// renaming) is done by the background thread that the game uses.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FilesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Each test its own folder: ctest runs them side by side.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::path(::testing::TempDir()) / ("lf_files_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    Files::SetBackgroundCommits(GetParam());
  }
  void TearDown() override {
    Files::SetBackgroundCommits(false);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_P(FilesTest, WritesLandInOrderAndWholeOnceFinished) {
  // More writes in a row than the background thread queues: the overflow finishes at once.
  for (int i = 1; i <= 40; i++) {
    ASSERT_TRUE(Files::WriteAtomic((dir / "best.json").string(), "{\"HighScore\":" + std::to_string(i) + "}"));
    ASSERT_TRUE(Files::WriteAtomic((dir / "sub" / "scores.json").string(), std::string(size_t(i) * 1000, 'x')));
  }
  Files::FinishWrites();
  EXPECT_EQ(ReadText(dir / "best.json"), "{\"HighScore\":40}");
  EXPECT_EQ(ReadText(dir / "sub" / "scores.json").size(), 40000u);
  EXPECT_FALSE(fs::exists(dir / "best.json.tmp"));
  EXPECT_FALSE(fs::exists(dir / "sub" / "scores.json.tmp"));
}

TEST_P(FilesTest, AWriteThatCannotReplaceItsFileLeavesItAndNoTemporaryFile) {
  // A folder with something in it cannot be replaced by a file: the rename fails.
  fs::create_directories(dir / "taken" / "inside");
  SetQuietLog(true);
  Files::WriteAtomic((dir / "taken").string(), "bytes");
  Files::FinishWrites();
  SetQuietLog(false);
  EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
  EXPECT_FALSE(fs::exists(dir / "taken.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Commits, FilesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InTheBackground" : "Waiting"; });

}  // namespace
}  // namespace lf
