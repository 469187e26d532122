// Atomic writes: whole files or none, also when the slow end of each write (syncing and
// renaming) is done by the background thread that the game uses.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/file_io.h"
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
    dir = fs::path(::testing::TempDir()) / ("lf_files_" + name + "_" + std::to_string(::getpid()));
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
  for (const fs::path& folder : {dir, dir / "sub"})
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path() << " was left behind";
}

TEST_P(FilesTest, AWriteNeverGoesThroughALinkLeftWhereItsTemporaryFilesLive) {
  // Links named as any temporary file the write could choose, old fixed name included:
  // the write makes a new file of its own, and the linked file keeps its bytes.
  std::ofstream(dir / "victim") << "keep";
  // Windows makes links only with a privilege players lack: there, what can lie in the
  // way is a file, which must keep its bytes as well.
  auto plant = [&](const fs::path& at) {
#ifdef _WIN32
    std::ofstream(at) << "keep";
#else
    fs::create_symlink(dir / "victim", at);
#endif
  };
  plant(dir / "scores.json.tmp");
  for (int n = 0; n < 8; n++)
    plant(dir / ("scores.json." + std::to_string(fileio::ProcessId()) + "-" + std::to_string(n) + ".tmp"));
  ASSERT_TRUE(Files::WriteAtomic((dir / "scores.json").string(), "table"));
  Files::FinishWrites();
  EXPECT_EQ(ReadText(dir / "victim"), "keep");
#ifdef _WIN32
  EXPECT_EQ(ReadText(dir / "scores.json.tmp"), "keep");
#endif
  EXPECT_EQ(ReadText(dir / "scores.json"), "table");
  EXPECT_FALSE(fs::is_symlink(dir / "scores.json"));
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

TEST_P(FilesTest, LeftoversOfKilledGamesAreRemovedAndARunningGamesKept) {
  // A process number that no process has (past the kernel's largest), and this one.
  const std::string dead = "scores.json.2147483646-3.tmp",
                    mine = "prefs.json." + std::to_string(fileio::ProcessId()) + "-9.tmp";
  for (const std::string& name : {dead, mine, std::string("run-1.lfr.tmp"), std::string("prefs.json")})
    std::ofstream(dir / name) << "x";
  Files::RemoveLeftovers(dir.string());
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_FALSE(fs::exists(dir / "run-1.lfr.tmp"));
  EXPECT_TRUE(fs::exists(dir / mine));
  EXPECT_TRUE(fs::exists(dir / "prefs.json"));
}

// A save that must take the folder's lock is handed over whole as a job: it runs after the
// writes handed before it (the run file a table names is there), its own writes are done
// when it goes on (the lock is let go after the rename), and FinishWrites waits for it.
// With the background off it has run before InBackground returns.
TEST_P(FilesTest, AJobGoesAfterTheWritesBeforeItFinishesItsOwnAndIsWaitedFor) {
  struct Job {
    fs::path dir;
    std::string runSeen, tableSeen;
    std::thread::id thread;
  } job{dir, "", "", {}};
  ASSERT_TRUE(Files::WriteAtomic((dir / "run.lfr").string(), "run"));
  Files::InBackground(
      [](void* arg) {
        Job& j = *static_cast<Job*>(arg);
        j.thread = std::this_thread::get_id();
        Files::FolderLock lock(j.dir.string());
        j.runSeen = ReadText(j.dir / "run.lfr");
        EXPECT_TRUE(Files::WriteAtomic((j.dir / "scores.json").string(), "table"));
        j.tableSeen = ReadText(j.dir / "scores.json");
      },
      &job);
  if (!GetParam()) {
    EXPECT_EQ(job.tableSeen, "table") << "not run at once";
  }
  Files::FinishWrites();
  EXPECT_EQ(job.runSeen, "run");
  EXPECT_EQ(job.tableSeen, "table");
  EXPECT_EQ(job.thread != std::this_thread::get_id(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Commits, FilesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InTheBackground" : "Waiting"; });

class FileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test its own folder: ctest runs them side by side.
    dir = fs::path(::testing::TempDir()) /
          ("lf_files_read_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FileReadTest, OnlyARegularFileWithinItsKindsSizeIsRead) {
  // Each refused at once, with its path and why; nothing hangs (a pipe with no writer)
  // or reads without end (a device).
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
#endif
  fs::create_directories(dir / "folder");
#ifndef _WIN32  // no links on Windows (above)
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
#endif
  { std::ofstream(dir / "big.lfr") << std::string(Files::MaxBytes(FileKind::Run) + 1, 'x'); }
  { std::ofstream(dir / "big.json") << std::string(Files::MaxBytes(FileKind::Table) + 1, 'x'); }
  struct Case {
    fs::path path;
    FileKind kind;
    const char* why;
  } cases[] = {
#ifdef _WIN32
      {"NUL", FileKind::Run, "not a regular file"},  // Windows' endless device; it has no pipes in folders
#else
      {"/dev/zero", FileKind::Run, "not a regular file"},   {dir / "pipe", FileKind::Data, "not a regular file"},
#endif
#ifndef _WIN32
      {dir / "loop1", FileKind::Data, "cannot read"},
#endif
      {dir / "folder", FileKind::Run, "a folder"},          {dir / "big.lfr", FileKind::Run, "more than the"},
      {dir / "big.json", FileKind::Table, "more than the"},
  };
  for (const Case& c : cases) {
    std::string error;
    bool missing = true;
    EXPECT_FALSE(Files::Read(c.path.string(), c.kind, &error, &missing)) << c.path;
    EXPECT_FALSE(missing) << c.path;
    EXPECT_NE(error.find(c.why), std::string::npos) << error << " (" << c.path << ")";
    EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
  }
  // The same bytes as a run file fit: each kind its own size.
  EXPECT_TRUE(Files::Read((dir / "big.json").string(), FileKind::Run));
  bool missing = false;
  EXPECT_FALSE(Files::Read((dir / "none").string(), FileKind::Data, nullptr, &missing));
  EXPECT_TRUE(missing);
}

TEST_F(FileReadTest, ADataFolderListingPassesOverNamesThatLeadNowhere) {
#ifdef _WIN32
  GTEST_SKIP() << "links need a privilege on Windows, and this build's file system library makes none";
#endif
  Files::SetDataDir(dir.string());
  fs::create_directories(dir / "layers");
  std::ofstream(dir / "layers" / "a.txt") << "x";
  fs::create_symlink("loop2.txt", dir / "layers" / "loop1.txt");
  fs::create_symlink("loop1.txt", dir / "layers" / "loop2.txt");
  fs::create_symlink("gone.txt", dir / "layers" / "dangling.txt");
  EXPECT_EQ(Files::ListData("layers", ".txt"), std::vector<std::string>{"a.txt"});
  Files::SetDataDir("data");
}

}  // namespace
}  // namespace lf
