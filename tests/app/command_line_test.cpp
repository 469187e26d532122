// Bad command lines and input scripts: every one is refused with a message that names
// the fault, before anything runs; outputs that cannot be written fail the run.
#include <gtest/gtest.h>

#include <signal.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/input_script.h"
#include "app/options.h"
#include "core/launch_options.h"
#include "engine/file_io.h"
#include "runs/replay_file.h"

namespace lf {
namespace {

// Builds an argv of writable strings for ParseOptions. The program name goes in before the
// pointers are collected, because the insertion moves the strings and would leave earlier pointers
// dangling.
std::optional<AppOptions> Parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "layerfall");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseOptions(int(argv.size()), argv.data(), error);
}

// Runs the whole application inside the test process and returns its exit code. The tests below
// expect 0 for a good run, 1 for a run that fails and 2 for a usage error. Process-wide state
// outlives the call, so a test that changes it has to put it back.
int RunGame(std::vector<std::string> args) {
  args.insert(args.begin(), "layerfall");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunApp(int(argv.size()), argv.data());
}

// One refused command line. `name` becomes the end of the test's name, so it has to be unique and
// made of letters, digits or underscores. The faulty flag has to come first in `args`, because the
// test looks for args[0] in the message.
struct BadFlag {
  const char* name;
  std::vector<std::string> args;
};

class BadFlagTest : public ::testing::TestWithParam<BadFlag> {};

TEST_P(BadFlagTest, IsAUsageErrorNamingTheFlag) {
  std::string error;
  EXPECT_FALSE(Parse(GetParam().args, error));
  EXPECT_NE(error.find(GetParam().args[0]), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadFlagTest,
    ::testing::Values(BadFlag{"WindowTooWide", {"--window", "24000x600"}},
                      BadFlag{"WindowTooTall", {"--window", "800x46341"}},
                      BadFlag{"WindowTooSmall", {"--window", "10x10"}},
                      BadFlag{"WindowNotASize", {"--window", "bigxbig"}}, BadFlag{"SecondsNan", {"--seconds", "nan"}},
                      BadFlag{"SecondsInf", {"--seconds", "inf"}}, BadFlag{"SecondsNegative", {"--seconds", "-1"}},
                      BadFlag{"SecondsBeyondAYear", {"--seconds", "1e12"}}, BadFlag{"DtNan", {"--dt", "nan"}},
                      BadFlag{"DtZero", {"--dt", "0"}}, BadFlag{"GiveUnknownWeapon", {"--give", "Nuke"}},
                      BadFlag{"GiveLowerCase", {"--give", "laser"}}, BadFlag{"SeedNotANumber", {"--seed", "x"}},
                      BadFlag{"MissingValue", {"--seconds"}}, BadFlag{"PrefsEmpty", {"--prefs", ""}},
                      BadFlag{"DataEmpty", {"--data", ""}}, BadFlag{"ReplayEmpty", {"--replay", ""}},
                      BadFlag{"DailyNoDate", {"--daily", "2026-02-30"}}),
    [](const ::testing::TestParamInfo<BadFlag>& info) { return std::string(info.param.name); });

TEST(CommandLine, AHugeValueIsNotEchoedWhole) {
  std::string error;
  EXPECT_FALSE(Parse({"--daily", std::string(10000, '9') + "\x1b[2J"}, error));
  EXPECT_LT(error.size(), 120u) << error;
  EXPECT_NE(error.find("10004 bytes"), std::string::npos) << error;
}

// The accepted side of the limits: 16384 passes where 24000 is refused, and 0 seconds passes where
// -1 is refused.
TEST(CommandLine, TheLimitsThemselvesAreAccepted) {
  std::string error;
  auto o = Parse({"--window", "16384x16384", "--seconds", "0", "--give", "Flamer"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->width, 16384);
  EXPECT_EQ(o->give, "Flamer");
}

// A script and the start of its error message. `expected` includes the file name handed to Parse
// and the line number, so it pins down where the fault is reported as well as why.
struct BadScript {
  const char* name;
  const char* text;
  const char* expected;
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, IsRefusedAtItsLine) {
  std::string error;
  EXPECT_FALSE(InputScript::Parse(GetParam().text, "drive.txt", error));
  // Searching backwards from position 0 can match only at position 0, so this asks whether the
  // message starts with the expected text.
  EXPECT_EQ(error.rfind(GetParam().expected, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    InputScript, BadScriptTest,
    ::testing::Values(BadScript{"NanTime", "0 any\nnan any\n", "drive.txt:2: expected a time"},
                      BadScript{"InfTime", "inf any\n", "drive.txt:1: expected a time"},
                      BadScript{"NegativeTime", "-1 any\n", "drive.txt:1: expected a time"},
                      BadScript{"NanStick", "1 stick left nan 0\n", "drive.txt:1: bad stick value"},
                      BadScript{"StickBeyondOne", "1 stick right 0 1e30\n", "drive.txt:1: bad stick value"},
                      BadScript{"UnknownInput", "1 jump\n", "drive.txt:1: unknown input"},
                      BadScript{"NothingToDo", "1\n", "drive.txt:1: expected what to do"}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("lf_cli_" + std::to_string(fileio::ProcessId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Script(const char* text) {
    std::ofstream((dir / "drive.txt").string()) << text;
    return (dir / "drive.txt").string();
  }
  std::filesystem::path dir;
};

TEST_F(RunTest, AScriptNamingNoActionOrKeyIsAUsageError) {
  // Both scripts have the right form, `press NAME` and `key NAME`. It is the names that are
  // refused, and with 2, the code for a usage error.
  EXPECT_EQ(RunGame({"--headless", "--input", Script("1 press Jump\n")}), 2);
  EXPECT_EQ(RunGame({"--headless", "--input", Script("0 press Pause\n1 key NoSuchKey\n")}), 2);
}

TEST_F(RunTest, AReportOrTraceThatCannotBeWrittenFailsTheRun) {
  std::string prefs = (dir / "prefs").string();
  EXPECT_EQ(RunGame({"--headless", "--scene", "Main", "--seconds", "0.1", "--prefs", prefs, "--report", "/dev/full"}),
            1);
  EXPECT_EQ(RunGame({"--headless", "--scene", "Main", "--seconds", "0.1", "--prefs", prefs, "--trace", "/dev/full"}),
            1);
  EXPECT_EQ(RunGame({"--headless", "--scene", "Main", "--seconds", "0.1", "--prefs", prefs, "--report",
                     (dir / "no" / "such" / "folder.json").string()}),
            1);
  EXPECT_EQ(RunGame({"--headless", "--scene", "Main", "--seconds", "0.1", "--prefs", prefs, "--report",
                     (dir / "report.json").string()}),
            0);
  // A screenshot that cannot be written (a full disk, no such folder) fails the run as well.
  EXPECT_EQ(
      RunGame({"--headless", "--scene", "Main", "--seconds", "0.1", "--prefs", prefs, "--screenshot", "/dev/full"}), 1);
  EXPECT_EQ(RunGame({"--headless", "--scene", "Main", "--seconds", "0.1", "--prefs", prefs, "--screenshot",
                     (dir / "no" / "such" / "shot.png").string()}),
            1);
}

// A player's folder named in their own language (names reach the game as UTF-8 on every
// system; Windows' wide-character calls take them from there): the preferences, the table
// and the run are stored in it, and the run plays back from it as it was played.
TEST_F(RunTest, AFolderNamedInAnyScriptKeepsThePreferencesTheTableAndTheRun) {
  const std::u8string name = u8"Joueur \u00e9\u00fc \u65e5\u672c\u8a9e";
  const std::filesystem::path folder = dir / name;
  const std::string folderArg = dir.string() + "/" + std::string(name.begin(), name.end());
  ASSERT_EQ(RunGame({"--headless", "--scene", "Main", "--bot", "--seed", "3", "--seconds", "20", "--prefs", folderArg}),
            0);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "prefs.json"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "scores.json"));
  std::string run;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder / "runs", ec))
    if (e.path().extension() == ".lfr") {
      const std::u8string path = e.path().u8string();
      run.assign(path.begin(), path.end());
    }
  ASSERT_FALSE(run.empty()) << "no run saved in the folder";
  const std::string report = (dir / "replay.json").string();
  ASSERT_EQ(RunGame({"--headless", "--replay", run, "--prefs", folderArg, "--report", report}), 0);
  std::ifstream in(report);
  const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r.value("/replay/same"_json_pointer, false), true);
}

// What --replay is given may be anything: each is refused with exit 3 at once (no hang on a
// pipe, no endless read of a device), the game never started.
TEST_F(RunTest, AReplayThatIsNoRunFileIsRefusedWithItsExitCode) {
  std::filesystem::create_directories(dir / "folder.lfr");
  std::ofstream(dir / "text.lfr") << "hello";
#ifdef _WIN32
  // Windows' endless device; it keeps no pipes in folders.
  const std::vector<std::string> devices = {"NUL"};
#else
  ASSERT_EQ(::mkfifo((dir / "pipe.lfr").c_str(), 0600), 0);
  const std::vector<std::string> devices = {"/dev/zero", (dir / "pipe.lfr").string()};
#endif
  std::vector<std::string> paths = devices;
  for (const char* name : {"folder.lfr", "text.lfr", "missing.lfr"}) paths.push_back((dir / name).string());
  for (const std::string& path : paths)
    EXPECT_EQ(RunGame({"--headless", "--replay", path, "--prefs", (dir / "prefs").string()}), 3) << path;
}

// Asked to end by a signal, the game ends as leaving it does: the game in progress saved as
// a run, the report written, and a clean exit. (A child process each: the signal is real.)
TEST_F(RunTest, ASignalEndsTheGameAsLeavingItDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sends no signals from one process to another";
#else
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::filesystem::path prefs = dir / ("prefs-" + std::to_string(signal)),
                                report = dir / ("report-" + std::to_string(signal) + ".json");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
      ::_exit(RunGame({"--headless", "--scene", "Main", "--bot", "--seconds", "100000", "--prefs", prefs.string(),
                       "--report", report.string()}));
    // Well into the game (which would take minutes to play out) when the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal << " killed the game";
    EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
    EXPECT_TRUE(std::filesystem::exists(report)) << signal;
    int runs = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(prefs / "runs", ec))
      runs += e.path().extension() == ".lfr";
    EXPECT_GE(runs, 1) << "signal " << signal << " lost the game in progress";
  }
#endif
}

// One layer file tried out alone: every layer that comes is that one; a name that names
// no layer file stops the run before it starts.
TEST_F(RunTest, OneLayerAloneIsEveryLayerOfTheGame) {
  const std::string report = (dir / "report.json").string(), prefs = (dir / "prefs").string();
  // Layers follow each other about 51 seconds apart, 6 of warning and 45 of running, so 110
  // seconds leave time for the two layers required below.
  const int ran = RunGame({"--headless", "--scene", "Main", "--bot", "--seconds", "110", "--layer", "moat", "--prefs",
                           prefs, "--report", report});
  const int unknown =
      RunGame({"--headless", "--scene", "Main", "--seconds", "1", "--layer", "no_such_layer", "--prefs", prefs});
  // The launch options are shared by the whole process. They are reset before the first assertion,
  // since a failed ASSERT leaves the test at once and would pass them on to later tests.
  LaunchOptions::current() = LaunchOptions{};
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(unknown, 1);
  std::ifstream in(report);
  // With exceptions off, a missing or broken report gives a discarded value, for which contains()
  // is false, so the next line ends the test.
  const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(r.contains("layers")) << "no report";
  // Without this, an empty list would pass the loop below unchecked.
  ASSERT_GE(r["layers"].size(), 2u);
  for (const auto& name : r["layers"]) EXPECT_EQ(name, "The Moat");
}

TEST_F(RunTest, ASpawnerOfATemplateThePoolDoesNotHoldStopsTheGameAtLoad) {
  // The test damages a layer file, so it works on a copy of the data folder.
  std::filesystem::copy(LAYERFALL_TEST_DIR "/../data", dir / "data", std::filesystem::copy_options::recursive);
  std::filesystem::path layer = dir / "data" / "layers" / "bunkers.txt";
  std::ifstream in(layer);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  size_t at = text.find("template=");
  ASSERT_NE(at, std::string::npos);
  // Only the first template name is replaced, up to the next space or line end: "template=A x=1"
  // becomes "template=EnemyFoder x=1". If the name ends the file, find_first_of gives npos and the
  // replacement runs to the end of the text.
  text.replace(at, text.find_first_of(" \n", at) - at, "template=EnemyFoder");
  std::ofstream(layer) << text;
  // The command line is good and the fault lies in the data, so the code is 1 and not 2.
  EXPECT_EQ(RunGame({"--headless", "--scene", "Main", "--seconds", "0.1", "--data", (dir / "data").string(), "--prefs",
                     (dir / "prefs").string()}),
            1);
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path OnlyRun(const std::filesystem::path& prefs) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(prefs))
    if (e.path().extension() == ".lfr") return e.path();
  return {};
}

// A playback that does not come out as recorded ends with its own status, so that a script
// (or a server playing strangers' runs) need not read the report to know; the untouched run
// plays to 0. The autopilot's game says in its file who drove.
TEST_F(RunTest, AnEditedRunPlaysBackToItsOwnStatusAndTheAutopilotsRunSaysWhoDrove) {
  const std::filesystem::path prefs = dir / "prefs";
  ASSERT_EQ(RunGame({"--headless", "--scene", "Main", "--bot", "--bot-skill", "0.5", "--seed", "4", "--seconds", "20",
                     "--prefs", prefs.string()}),
            0);
  LaunchOptions::current() = LaunchOptions{};
  const std::filesystem::path run = OnlyRun(prefs);
  ASSERT_FALSE(run.empty());
  const std::string bytes = ReadAll(run);
  std::string error;
  auto file = ReplayFile::Decode(bytes, error);
  ASSERT_TRUE(file) << error;
  EXPECT_TRUE(file->autopilot);
  EXPECT_EQ(file->botSkill, 0.5f);

  const std::string report = (dir / "report.json").string();
  EXPECT_EQ(RunGame({"--headless", "--replay", run.string(), "--report", report}), 0);
  const nlohmann::json played = nlohmann::json::parse(ReadAll(report), nullptr, false);
  ASSERT_TRUE(played.contains("replay")) << "no report";
  EXPECT_EQ(played["replay"]["played"]["score"], file->summary.score);
  EXPECT_EQ(played["replay"]["played"]["kills"], file->summary.kills);

  // The score raised by one and the checksum made again: a sound file of another game.
  file->summary.score += 1;
  const std::filesystem::path edited = dir / "edited.lfr";
  std::ofstream(edited, std::ios::binary) << file->Encode();
  EXPECT_EQ(RunGame({"--headless", "--replay", edited.string(), "--report", report}), kExitReplayDiffers);
  const nlohmann::json differed = nlohmann::json::parse(ReadAll(report), nullptr, false);
  EXPECT_EQ(differed["replay"]["same"], false);
  EXPECT_EQ(differed["replay"]["played"]["score"], file->summary.score - 1);
}

}  // namespace
}  // namespace lf
