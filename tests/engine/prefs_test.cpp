// Stored preferences keep what the player earned (the best score, the bindings) through
// every way the file or its folder can go wrong: unreadable, corrupt, out of range,
// missing, read-only, or a kill in the middle of a write.
#include "engine/prefs.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "engine/alloc_count.h"
#include "engine/file_io.h"
#include "engine/files.h"
#include "engine/log.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBinding = "bind.Fire.Keyboard";
constexpr const char* kGood =
    R"({"ints":{"HighScore":4321},"floats":{"SFXVol":0.5},"strings":{"bind.Fire.Keyboard":"+key:Space"}})";

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

#ifdef _WIN32
// The writer a kill test starts as a process of its own: this test program again, told by
// its environment where to save the preferences, as fast as it can, until it is killed.
constexpr const char* kWriterFolder = "LF_PREFS_TEST_WRITER";
constexpr const char* kWriterSize = "LF_PREFS_TEST_WRITER_BYTES";
[[maybe_unused]] const bool g_isWriter = [] {
  const char* folder = std::getenv(kWriterFolder);
  if (!folder) return false;
  Prefs::Open(folder);
  Prefs::Limit("SFXVol", 0, 1);
  Prefs::NeverLower("HighScore");
  std::string filler(size_t(std::atoi(std::getenv(kWriterSize))), 'x');
  for (int i = 0;; i++) {
    Prefs::SetString("filler", filler);
    Prefs::SetInt("Counter", i);
    Prefs::Save();
  }
}();

// Starts the writer on `folder`; the process to kill.
HANDLE StartWriter(const fs::path& folder, size_t bytes) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableW(L"LF_PREFS_TEST_WRITER", folder.wstring().c_str());
  SetEnvironmentVariableW(L"LF_PREFS_TEST_WRITER_BYTES", std::to_wstring(bytes).c_str());
  std::wstring line = L"\"" + std::wstring(self) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL made = CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"LF_PREFS_TEST_WRITER", nullptr);
  SetEnvironmentVariableW(L"LF_PREFS_TEST_WRITER_BYTES", nullptr);
  if (!made) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}
#else
// Runs `body` in a child process without root's right to read and write everything, so
// that file modes mean what they mean for a player. Returns the child's exit code.
int AsPlainUser(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
#endif

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lf_prefs_" + std::to_string(fileio::ProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs::Reset();
  }
  void TearDown() override {
    Prefs::Reset();
    std::error_code ec;
    fs::permissions(dir, fs::perms::all, ec);
    if (fs::exists(dir / "prefs.json")) fs::permissions(dir / "prefs.json", fs::perms::all, ec);
    fs::remove_all(dir);
  }
  /// A new run reading what is on disk.
  void Restart(const fs::path& where) {
    Prefs::Reset();
    Prefs::Open(where.string());
    Prefs::Limit("SFXVol", 0, 1);
    Prefs::NeverLower("HighScore");
  }
  void Restart() { Restart(dir); }
  static bool KeptWhatWasEarned() {
    return Prefs::GetInt("HighScore") == 4321 && Prefs::GetString(kBinding) == "+key:Space";
  }
  fs::path file() const { return dir / "prefs.json"; }

  fs::path dir;
};

TEST_F(PrefsTest, ValuesKeepTheirTypeAcrossASaveAndTheReplacedFileBecomesTheBackup) {
  Restart();
  Prefs::SetInt("HighScore", 4321);
  Prefs::SetFloat("SFXVol", 0.25f);
  Prefs::SetString(kBinding, "+key:Space");
  ASSERT_TRUE(Prefs::Save());
  EXPECT_FALSE(fs::exists(dir / "prefs.json.bak"));  // nothing was replaced yet
  std::string first = ReadText(file());
  Prefs::SetInt("Other", 1);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), first);
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));

  Restart();
  EXPECT_TRUE(KeptWhatWasEarned());
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVol"), 0.25f);
  EXPECT_EQ(Prefs::GetInt("Other"), 1);
}

TEST_F(PrefsTest, ASaveWithNothingChangedAllocatesNothingAndAChangeIsStillWritten) {
  // A game over saves whether or not the best score moved: setting what is already there
  // and saving again must cost nothing, and a change must still reach the file.
  Restart();
  Prefs::SetInt("HighScore", 4321);
  Prefs::SetFloat("SFXVol", 0.5f);
  Prefs::SetString(kBinding, "+key:Space");
  ASSERT_TRUE(Prefs::Save());
  const std::string written = ReadText(file());
  const uint64_t allocations = AllocationCount();
  Prefs::SetInt("HighScore", 4321);
  Prefs::SetFloat("SFXVol", 0.5f);
  Prefs::SetString(kBinding, "+key:Space");
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(AllocationCount(), allocations);
  EXPECT_EQ(ReadText(file()), written);

  Prefs::SetInt("HighScore", 5000);
  ASSERT_TRUE(Prefs::Save());
  Restart();
  EXPECT_EQ(Prefs::GetInt("HighScore"), 5000);
  EXPECT_EQ(Prefs::GetString(kBinding), "+key:Space");
}

// The file's layout is the JSON library's (two spaces of indent, keys in order), whatever
// the values: a file written by any earlier version reads as this one would write it.
struct TextCase {
  const char* name;
  std::vector<std::pair<std::string, std::variant<int, float, std::string>>> values;
};

class PrefsText : public PrefsTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PrefsText, IsByteForByteTheLibrarysLayout) {
  Restart();
  nlohmann::json j = {
      {"ints", nlohmann::json::object()}, {"floats", nlohmann::json::object()}, {"strings", nlohmann::json::object()}};
  for (const auto& [key, value] : GetParam().values) {
    if (auto i = std::get_if<int>(&value)) Prefs::SetInt(key, *i), j["ints"][key] = *i;
    else if (auto f = std::get_if<float>(&value)) Prefs::SetFloat(key, *f), j["floats"][key] = *f;
    else Prefs::SetString(key, std::get<std::string>(value)), j["strings"][key] = std::get<std::string>(value);
  }
  Prefs::SetInt("Changed", 1);  // so that even the empty case writes
  j["ints"]["Changed"] = 1;
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(ReadText(file()), j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Values, PrefsText,
    ::testing::Values(TextCase{"OnlyOneInt", {}},
                      TextCase{"EveryKind",
                               {{"HighScore", 2147483647},
                                {"Low", -5},
                                {"SFXVol", 0.1f},
                                {"Tiny", 1e-7f},
                                {"Huge", 3e9f},
                                {"Whole", 16.0f},
                                {"Zero", 0.0f},
                                {kBinding, std::string("+key:Space")},
                                {"Empty", std::string()}}},
                      TextCase{"QuotesAndBackslashes", {{"say \"hi\"", std::string("back\\slash \"q\"")}}},
                      TextCase{"NotPlainAscii", {{"Name", std::string("J\xc3\xbcrgen\t")}, {"bad\xff", 3}}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, ANewBestScoreIsSavedWithoutAllocating) {
  // A game over with a new best: after the first such save, the text, the backup's name,
  // the values kept for comparing and the file writer's names are in room kept from the
  // last save.
  Restart();
  Prefs::SetInt("HighScore", 4000);
  Prefs::SetFloat("SFXVol", 0.5f);
  Prefs::SetString(kBinding, "+key:Space");
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("HighScore", 4100);
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("HighScore", 4200);
  const uint64_t before = AllocationCount();
  ASSERT_TRUE(Prefs::Save());
  const uint64_t saving = AllocationCount() - before;
  Restart();
  EXPECT_EQ(Prefs::GetInt("HighScore"), 4200);

  // The file writer keeps its names' room too: nothing at all is allocated.
  if (AllocationCountingEnabled()) {
    EXPECT_EQ(saving, 0u) << "the save allocated";
  }
}

TEST_F(PrefsTest, TheSecondNewBestIsSavedWithoutAllocatingEvenWhenTheFileGrows) {
  // The game's second game over with a new best: its text is longer than the first's (more
  // digits), and the file's two texts have traded their storage once.
  Restart();
  Prefs::SetInt("HighScore", 40);
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetInt("HighScore", 40000000);
  const uint64_t before = AllocationCount();
  ASSERT_TRUE(Prefs::Save());
  const uint64_t saving = AllocationCount() - before;
  Restart();
  EXPECT_EQ(Prefs::GetInt("HighScore"), 40000000);
  if (AllocationCountingEnabled()) {
    EXPECT_EQ(saving, 0u) << "the save allocated";
  }
}

struct DamagedCase {
  const char* name;
  const char* text;  // the main file
  bool withBackup;   // a good prefs.json.bak (kGood) lies next to it
  bool setAside;     // the main file is corrupt as a whole
};

class DamagedFileTest : public PrefsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, KeepsTheBestScoreAndTheBindings) {
  const DamagedCase& c = GetParam();
  WriteText(file(), c.text);
  if (c.withBackup) WriteText(dir / "prefs.json.bak", kGood);
  Restart();
  EXPECT_TRUE(KeptWhatWasEarned()) << ReadText(file());
  EXPECT_EQ(fs::exists(dir / "prefs.json.corrupt"), c.setAside);
  EXPECT_TRUE(std::isfinite(Prefs::GetFloat("SFXVol", 1)));
  EXPECT_GE(Prefs::GetFloat("SFXVol", 1), 0);
  EXPECT_LE(Prefs::GetFloat("SFXVol", 1), 1);

  // What is written back reads again, and holds no non-finite number.
  Prefs::SetInt("Touched", 1);
  ASSERT_TRUE(Prefs::Save());
  std::string written = ReadText(file());
  EXPECT_EQ(written.find("null"), std::string::npos) << written;
  Restart();
  EXPECT_TRUE(KeptWhatWasEarned()) << written;
  EXPECT_FALSE(fs::exists(dir / "prefs.json.corrupt") && !c.setAside);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"NotJson", "garbage", true, true},
        DamagedCase{"Truncated", R"({"ints":{"HighScore":43)", true, true}, DamagedCase{"Empty", "", true, true},
        DamagedCase{"AnArray", "[1,2,3]", true, true},
        DamagedCase{"VolumeBeyondFloat",
                    R"({"ints":{"HighScore":4321},"floats":{"SFXVol":1e39,"SoundVolume":1e39},)"
                    R"("strings":{"bind.Fire.Keyboard":"+key:Space"}})",
                    false, false},
        DamagedCase{
            "VolumeOutOfItsRange",
            R"({"ints":{"HighScore":4321},"floats":{"SFXVol":7},"strings":{"bind.Fire.Keyboard":"+key:Space"}})", false,
            false},
        DamagedCase{
            "NegativeVolume",
            R"({"ints":{"HighScore":4321},"floats":{"SFXVol":-3},"strings":{"bind.Fire.Keyboard":"+key:Space"}})",
            false, false},
        DamagedCase{"HugeFloatScoreWithBackup",
                    R"({"ints":{"HighScore":1e40},"strings":{"bind.Fire.Keyboard":"+key:Space"}})", true, false},
        DamagedCase{"SixtyFourBitScoreWithBackup",
                    R"({"ints":{"HighScore":9223372036854775807},"strings":{"bind.Fire.Keyboard":"+key:Space"}})", true,
                    false},
        DamagedCase{"ScoreAsStringWithBackup",
                    R"({"ints":{"HighScore":"lots"},"strings":{"bind.Fire.Keyboard":"+key:Space"}})", true, false},
        DamagedCase{"BindingNotAString", R"({"ints":{"HighScore":4321},"strings":{"bind.Fire.Keyboard":5}})", true,
                    false},
        DamagedCase{"SectionNotAnObject",
                    R"({"ints":{"HighScore":4321},"floats":[1],)"
                    R"("strings":{"bind.Fire.Keyboard":"+key:Space"}})",
                    false, false},
        DamagedCase{"WholeNumberAsFloat",
                    R"({"ints":{"HighScore":4321.0},"strings":{"bind.Fire.Keyboard":"+key:Space"}})", false, false}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, AFileThatLostValuesNeverBecomesTheBackup) {
  WriteText(dir / "prefs.json.bak", kGood);
  WriteText(file(), R"({"ints":{"HighScore":1e40},"strings":{"bind.Fire.Keyboard":"+key:Space"}})");
  Restart();
  EXPECT_TRUE(KeptWhatWasEarned());  // the score comes from the backup
  Prefs::SetInt("Touched", 1);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(ReadText(dir / "prefs.json.bak"), kGood);
  WriteText(file(), "garbage");  // and then the main file is damaged too
  Restart();
  EXPECT_TRUE(KeptWhatWasEarned());
}

TEST_F(PrefsTest, AnOutOfRangeIntegerIsLeftOutRatherThanReadAsSomeOtherNumber) {
  WriteText(file(), R"({"ints":{"HighScore":1e40,"Wide":9223372036854775807,"Low":-2147483649,"Ok":-2147483648}})");
  Restart();
  EXPECT_FALSE(Prefs::HasKey("HighScore"));
  EXPECT_FALSE(Prefs::HasKey("Wide"));
  EXPECT_FALSE(Prefs::HasKey("Low"));
  EXPECT_EQ(Prefs::GetInt("Ok"), -2147483648);
}

TEST_F(PrefsTest, NonFiniteNumbersAreNeverStoredAndRangesClampWhatIsSet) {
  Restart();
  Prefs::SetFloat("SFXVol", 0.5f);
  Prefs::SetFloat("SFXVol", NAN);
  Prefs::SetFloat("Free", INFINITY);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVol"), 0.5f);
  EXPECT_FALSE(Prefs::HasKey("Free"));
  Prefs::SetFloat("SFXVol", 3);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVol"), 1);
  Prefs::SetFloat("SFXVol", -1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVol"), 0);
}

TEST_F(PrefsTest, TheBestScoreOnlyGoesDownByRemovingIt) {
  Restart();
  Prefs::SetInt("HighScore", 500);
  Prefs::SetInt("HighScore", 20);
  EXPECT_EQ(Prefs::GetInt("HighScore"), 500);
  Prefs::SetInt("HighScore", 900);
  EXPECT_EQ(Prefs::GetInt("HighScore"), 900);
  Prefs::DeleteKey("HighScore");  // the explicit reset
  Prefs::SetInt("HighScore", 20);
  EXPECT_EQ(Prefs::GetInt("HighScore"), 20);
}

TEST_F(PrefsTest, AScratchSessionWritesNothingAndPutsEverythingBack) {
  WriteText(file(), kGood);
  Restart();
  Prefs::BeginScratch();
  Prefs::DeleteKey("HighScore");
  Prefs::SetInt("HighScore", 99999);  // the autopilot's game
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(ReadText(file()), kGood);
  Prefs::EndScratch();
  EXPECT_TRUE(KeptWhatWasEarned());
  Prefs::Save();
  Restart();
  EXPECT_TRUE(KeptWhatWasEarned());
}

TEST_F(PrefsTest, AMissingFolderIsMadeAndKeepsTheBestScore) {
  fs::path deeper = dir / "new" / "deeper";
  Restart(deeper);
  EXPECT_TRUE(Prefs::CanSave());
  Prefs::SetInt("HighScore", 4321);
  Prefs::SetString(kBinding, "+key:Space");
  ASSERT_TRUE(Prefs::Save());
  Restart(deeper);
  EXPECT_TRUE(KeptWhatWasEarned());
}

TEST_F(PrefsTest, WithNoUsableFolderTheGamePlaysWithoutSavingAnywhere) {
  WriteText(dir / "a-file", "x");
  fs::path cwd = fs::current_path();
  fs::current_path(dir);
  Restart(dir / "a-file" / "prefs");
  fs::current_path(cwd);
  EXPECT_FALSE(Prefs::CanSave());
  Prefs::SetInt("HighScore", 1);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(Prefs::GetInt("HighScore"), 1);  // play goes on with what is in memory
  EXPECT_FALSE(fs::exists(dir / "prefs.json"));
  EXPECT_EQ(ReadText(dir / "a-file"), "x");
}

// Two games on one folder: A read the best at its start, B stored a far higher one and
// left; A's new best (higher than what A knew, lower than B's) must not write over it.
TEST_F(PrefsTest, TwoGamesOnOneFolderKeepTheHigherBestEitherSaw) {
  WriteText(file(), kGood);
  Restart();
  Prefs::SetString(kBinding, "+key:Enter");
  WriteText(file(), R"({"ints":{"HighScore":753584},"floats":{},"strings":{}})");  // game B
  Prefs::SetInt("HighScore", 106934);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(Prefs::GetInt("HighScore"), 753584);
  Restart();
  EXPECT_EQ(Prefs::GetInt("HighScore"), 753584);
  EXPECT_EQ(Prefs::GetString(kBinding), "+key:Enter");  // A's own change is kept as well
}

// A save that fails is said, once for each cause: the backup's failure (said first) no
// longer hides the file's own, and the same failure at every game over is said only once.
TEST_F(PrefsTest, EveryFailureToSaveIsSaidOnceForEachCause) {
  WriteText(file(), kGood);
  Restart();
  // Folders with something in them where the backup and the file go: neither can be replaced.
  fs::remove(file());
  fs::create_directories(file() / "inside");
  fs::create_directories(dir / "prefs.json.bak" / "inside");
  SetQuietLog(true);
  const int before = LoggedErrorCount();
  Prefs::SetInt("HighScore", 5000);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(LoggedErrorCount(), before + 1) << "the file's failure went unsaid";
  Prefs::SetInt("HighScore", 6000);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(LoggedErrorCount(), before + 1) << "the same failure said twice";
  SetQuietLog(false);
}

// A save handed to the background thread (the game over's) that fails is said there, and
// the next save writes again, though nothing changed since: the file never took the best.
TEST_F(PrefsTest, ABackgroundSaveThatFailsIsSaidAndTheNextSaveWritesAgain) {
  WriteText(file(), kGood);
  Restart();
  fs::remove(file());
  fs::create_directories(file() / "inside");  // for now the file cannot be replaced
  Files::SetBackgroundCommits(true);
  SetQuietLog(true);
  const int before = LoggedErrorCount();
  Prefs::SetInt("HighScore", 5000);
  EXPECT_TRUE(Prefs::SaveInBackground());
  Files::FinishWrites();
  EXPECT_EQ(LoggedErrorCount(), before + 1) << "the failure went unsaid";
  SetQuietLog(false);
  fs::remove_all(file());
  EXPECT_TRUE(Prefs::Save());
  Files::SetBackgroundCommits(false);
  Restart();
  EXPECT_EQ(Prefs::GetInt("HighScore"), 5000);
}

TEST_F(PrefsTest, AFolderWhereTheFileShouldBeIsNeverReplaced) {
  fs::create_directories(file());
  WriteText(file() / "keep", "x");
  Restart();
  EXPECT_FALSE(Prefs::CanSave());
  Prefs::SetInt("HighScore", 1);
  EXPECT_FALSE(Prefs::Save());
  EXPECT_EQ(ReadText(file() / "keep"), "x");
}

#ifdef _WIN32
TEST_F(PrefsTest, AnUnreadableFileIsNeverOverwrittenAndIsReadAgainOnceItCanBe) {
  // On Windows a file another program holds open without sharing cannot be read.
  WriteText(file(), kGood);
  HANDLE held = CreateFileW(file().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Restart();
  EXPECT_FALSE(Prefs::CanSave());
  EXPECT_FALSE(Prefs::HasKey("HighScore"));
  Prefs::SetInt("HighScore", 3);
  Prefs::SetString(kBinding, "+key:Q");
  EXPECT_FALSE(Prefs::Save());
  CloseHandle(held);
  EXPECT_EQ(ReadText(file()), kGood);
  Restart();
  EXPECT_TRUE(KeptWhatWasEarned());
}

TEST_F(PrefsTest, AReadOnlyFolderKeepsTheFileAndPlayGoesOn) {
  GTEST_SKIP() << "a Windows folder's read-only mark does not stop files being made in it";
}

#else
TEST_F(PrefsTest, AnUnreadableFileIsNeverOverwrittenAndIsReadAgainOnceItCanBe) {
  WriteText(file(), kGood);
  ::chmod(file().c_str(), 0);
  ::chmod(dir.c_str(), 0777);
  int rc = AsPlainUser([&] {
    Restart();
    if (Prefs::CanSave() || Prefs::HasKey("HighScore")) return 1;
    Prefs::SetInt("HighScore", 3);
    Prefs::SetString(kBinding, "+key:Q");
    return Prefs::Save() ? 2 : 0;
  });
  EXPECT_EQ(rc, 0);
  ::chmod(file().c_str(), 0644);
  EXPECT_EQ(ReadText(file()), kGood);
  Restart();
  EXPECT_TRUE(KeptWhatWasEarned());
}

TEST_F(PrefsTest, AReadOnlyFolderKeepsTheFileAndPlayGoesOn) {
  WriteText(file(), kGood);
  ::chmod(file().c_str(), 0644);
  ::chmod(dir.c_str(), 0555);
  int rc = AsPlainUser([&] {
    Restart();
    if (!KeptWhatWasEarned()) return 1;
    Prefs::SetInt("HighScore", 5000);
    if (Prefs::Save()) return 2;  // no temporary file can be made there
    return Prefs::GetInt("HighScore") == 5000 ? 0 : 3;
  });
  EXPECT_EQ(rc, 0);
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(ReadText(file()), kGood);
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

#endif

TEST_F(PrefsTest, AKillDuringAWriteLeavesAGoodFileWithTheBestScoreAndBindings) {
  WriteText(file(), kGood);
  // The child writes as fast as it can, with a file big enough that a kill often lands
  // inside a write; every moment must leave a readable file holding what was earned.
  for (int round = 0; round < 40; round++) {
#ifdef _WIN32
    HANDLE child = StartWriter(dir, 20000 + size_t(round) * 500);
    ASSERT_NE(child, nullptr);
    // The kill lands once the writer is under way, at a moment that differs each round.
    for (int wait = 0; wait < 2000 && ReadText(file()).find("Counter") == std::string::npos; wait++) Sleep(1);
    Sleep(DWORD(round * 7 % 23));
    TerminateProcess(child, 9);
    WaitForSingleObject(child, INFINITE);
    CloseHandle(child);
#else
    pid_t pid = ::fork();
    if (pid == 0) {
      Restart();
      std::string filler(20000 + round * 500, 'x');
      for (int i = 0;; i++) {
        Prefs::SetString("filler", filler);
        Prefs::SetInt("Counter", i);
        Prefs::Save();
      }
    }
    ::usleep(useconds_t(200 + round * 137 % 3000));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
#endif
    Restart();
    ASSERT_TRUE(KeptWhatWasEarned()) << "round " << round;
    ASSERT_FALSE(fs::exists(dir / "prefs.json.corrupt")) << "round " << round;
  }
}

}  // namespace
}  // namespace lf
