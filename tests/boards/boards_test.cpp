// The world boards from the game's side, against a small service of the test's own: runs
// wait on the device while the service cannot be reached, go oldest first once it can, are
// never sent twice, and every way the network or the service can fail costs a short line
// and a later try, never a run. The token goes nowhere but the preferences.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "boards/boards.h"
#include "boards/fake_service.h"
#include "core/launch_options.h"
#include "engine/prefs.h"
#include "engine/trace.h"
#include "runs/runs.h"

namespace lf {
namespace {

namespace fs = std::filesystem;
using test::FakeService;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int RunGame(std::vector<std::string> args) {
  args.insert(args.begin(), "layerfall");
  args.insert(args.begin() + 1, "--headless");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  int rc = RunApp(int(argv.size()), argv.data());
  LaunchOptions::current() = LaunchOptions{};
  return rc;
}

// The upload events of a trace file, as "status run" lines.
std::vector<std::string> Uploads(const fs::path& trace) {
  std::vector<std::string> out;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("event", "") == "upload")
      out.push_back(j.value("status", "") + " " + j.value("run", ""));
  }
  return out;
}

int Count(const std::vector<std::string>& uploads, const std::string& status) {
  int n = 0;
  for (const std::string& u : uploads) n += u.rfind(status + " ", 0) == 0;
  return n;
}

std::vector<fs::path> RunFiles(const fs::path& prefs) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(prefs / "runs", ec))
    if (e.path().extension() == ".lfr") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class BoardsGame : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("layerfall-boards-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    Boards::Reset();
    fs::remove_all(dir);
  }
  // A game of `seconds` in the arena, nobody at the controls, and what came of it.
  int Play(const std::string& name, std::vector<std::string> more) {
    std::vector<std::string> args = {"--prefs",  (dir / "prefs").string(),
                                     "--trace",  (dir / (name + ".jsonl")).string(),
                                     "--report", (dir / (name + ".json")).string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args);
  }
};

TEST_F(BoardsGame, RunsWaitWhileOfflineThenGoOldestFirstAndNeverTwice) {
  const std::string closed = "http://127.0.0.1:9";
  ASSERT_EQ(Play("a", {"--scene", "Main", "--seed", "3", "--seconds", "4", "--server", closed, "--player-name", "Ann"}),
            0);
  ASSERT_EQ(Play("b", {"--scene", "Main", "--seed", "4", "--seconds", "4", "--server", closed}), 0);
  auto runs = RunFiles(dir / "prefs");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(Count(Uploads(dir / "a.jsonl"), "queued"), 1);
  EXPECT_EQ(Count(Uploads(dir / "b.jsonl"), "accepted"), 0);
  auto queue = nlohmann::json::parse(ReadAll(dir / "prefs/uploads.json"));
  ASSERT_EQ(queue["queue"].size(), 2u);
  EXPECT_EQ(queue["queue"][0], runs[0].filename().string());  // the first game's run leads

  FakeService service;
  ASSERT_EQ(Play("c", {"--seconds", "1", "--server", service.url()}), 0);
  ASSERT_EQ(service.runCount(), 2u);
  EXPECT_EQ(service.runFile(0), ReadAll(runs[0]));
  EXPECT_EQ(service.runFile(1), ReadAll(runs[1]));
  EXPECT_EQ(Count(Uploads(dir / "c.jsonl"), "accepted"), 2);

  // The next start sends nothing again, and its report shows the rank the service gave.
  ASSERT_EQ(Play("d", {"--seconds", "1", "--server", service.url()}), 0);
  EXPECT_EQ(service.runCount(), 2u);
  EXPECT_EQ(Count(Uploads(dir / "d.jsonl"), "sent"), 0);
  auto report = nlohmann::json::parse(ReadAll(dir / "d.json"));
  EXPECT_EQ(report["world"]["queued"], 0);
  EXPECT_EQ(report["world"]["last"]["status"], "ranked") << report["world"].dump();
  EXPECT_GT(report["world"]["last"]["all_time_rank"].get<int>(), 0);

  // Sent runs stay in runs/ like any other; the token stays in the preferences alone.
  EXPECT_EQ(RunFiles(dir / "prefs").size(), 2u);
  auto tokens = service.tokens();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_NE(ReadAll(dir / "prefs/prefs.json").find(tokens[0]), std::string::npos);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().filename().string().rfind("prefs.json", 0) == 0) continue;
    EXPECT_EQ(ReadAll(e.path()).find(tokens[0]), std::string::npos) << e.path();
  }
}

TEST_F(BoardsGame, BoardsOffSendsNothingAndQueuesNothing) {
  FakeService service;
  ASSERT_EQ(Play("a", {"--scene", "Main", "--seed", "3", "--seconds", "4"}), 0);
  EXPECT_TRUE(Uploads(dir / "a.jsonl").empty());
  EXPECT_FALSE(fs::exists(dir / "prefs/uploads.json"));
  auto report = nlohmann::json::parse(ReadAll(dir / "a.json"));
  EXPECT_EQ(report["world"]["on"], false);
  // Turned on later, the runs played while it was off stay on the device.
  ASSERT_EQ(Play("b", {"--seconds", "1", "--server", service.url(), "--player-name", "Ann"}), 0);
  EXPECT_EQ(service.runCount(), 0u);
}

TEST_F(BoardsGame, TheAutopilotsAndPracticeGamesAreNotQueued) {
  FakeService service;
  const std::vector<std::vector<std::string>> practice = {
      {"--bot"}, {"--give", "Laser"}, {"--levels-between-bosses", "1"}};
  int i = 0;
  for (const auto& launch : practice) {
    std::string name = "g" + std::to_string(i++);
    std::vector<std::string> args = {"--scene",  "Main",        "--seconds",     "4",
                                     "--server", service.url(), "--player-name", "Ann"};
    args.insert(args.end(), launch.begin(), launch.end());
    ASSERT_EQ(Play(name, args), 0);
    EXPECT_TRUE(Uploads(dir / (name + ".jsonl")).empty()) << launch[0];
  }
  EXPECT_EQ(service.runCount(), 0u);
}

// OPTIONS' switch asks for a name on the on-screen keyboard: its keys and a physical
// keyboard both type (the letters that also move the menu's focus type too), Backspace
// deletes, Enter is OK, and OK keeps the name and turns the boards on.
TEST_F(BoardsGame, TheNameIsTypedOnScreenAndOnTheKeyboard) {
  std::ofstream(dir / "name.in") << "0.5 any\n3 ui OptionsButton\n3.5 ui WorldBoardsButton\n4 key B\n4.1 key O\n"
                                    "4.2 ui KeyA\n4.3 key W\n4.4 key Backspace\n4.5 key S\n4.6 key D\n4.7 key Return\n";
  ASSERT_EQ(Play("name", {"--input", (dir / "name.in").string(), "--seconds", "6", "--server", "http://127.0.0.1:9"}),
            0);
  auto prefs = nlohmann::json::parse(ReadAll(dir / "prefs/prefs.json"));
  EXPECT_EQ(prefs["strings"]["WorldName"], "BOASD") << prefs.dump();
  EXPECT_EQ(prefs["ints"]["WorldBoards"], 1) << prefs.dump();
}

// ---- The failures, one service fault at a time ------------------------------------------

// A real run file, recorded once for the suite.
std::string& RecordedRun() {
  static std::string bytes;
  return bytes;
}

class BoardsFaults : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("layerfall-boards-faults-" + std::to_string(::getpid()));
  std::vector<std::string> trace;
  std::string runName = "run-0000000000-0123456789ab.lfr";

  static void SetUpTestSuite() {
    fs::path made = fs::temp_directory_path() / ("layerfall-boards-run-" + std::to_string(::getpid()));
    fs::remove_all(made);
    RunGame({"--prefs", made.string(), "--scene", "Main", "--seconds", "3"});
    auto runs = RunFiles(made);
    ASSERT_EQ(runs.size(), 1u);
    RecordedRun() = ReadAll(runs[0]);
    fs::remove_all(made);
  }

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "runs");
    std::ofstream(dir / "runs" / runName, std::ios::binary) << RecordedRun();
    Prefs::Reset();
    Prefs::Open(dir.string());
    Runs::Reset();
    Runs::Setup setup;
    setup.folder = dir.string();
    Runs::Configure(setup);
    Trace::SetListener(
        [](void* context, const char* line, size_t length) {
          static_cast<std::vector<std::string>*>(context)->emplace_back(line, length);
        },
        &trace);
  }
  void TearDown() override {
    Trace::SetListener(nullptr, nullptr);
    Boards::Reset();
    Runs::Reset();
    Prefs::Reset();
    fs::remove_all(dir);
  }

  void Start(const std::string& url, const std::string& name = "Ann") {
    Boards::Setup setup;
    setup.folder = dir.string();
    setup.settings.timeoutSeconds = 1;
    setup.settings.connectSeconds = 1;
    setup.settings.maxAnswer = size_t(1) << 20;
    setup.server = url;
    setup.playerName = name;
    Boards::Configure(setup);
  }
  // Frames at the menu until `done`, for at most `seconds` of the wall clock.
  template <class Done>
  void UpdateUntil(Done done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      Boards::Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int Seen(const std::string& status) {
    int n = 0;
    for (const std::string& line : trace)
      n += line.find("\"event\":\"upload\"") != std::string::npos &&
           line.find("\"status\":\"" + status + "\"") != std::string::npos;
    return n;
  }
};

struct FaultCase {
  const char* name;
  FakeService::Fault fault;
  const char* line;  // what the status line says, in part
};

class ServiceFault : public BoardsFaults, public ::testing::WithParamInterface<FaultCase> {};

// The player exists; then the service misbehaves as the run goes. The run fails, stays
// queued with its file, and goes at the next try once the service mends.
TEST_P(ServiceFault, CostsATryNeverTheRun) {
  FakeService service;
  Start(service.url());
  Boards::Finish(5);
  ASSERT_TRUE(Boards::hasPlayer());

  service.fault = GetParam().fault;
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  EXPECT_EQ(Seen("failed"), 1);
  EXPECT_EQ(Seen("accepted"), 0);
  EXPECT_EQ(Boards::queued(), 1u);
  EXPECT_TRUE(fs::exists(dir / "runs" / runName));
  EXPECT_NE(Boards::statusLine().find(GetParam().line), std::string::npos) << Boards::statusLine();
  EXPECT_LT(Boards::statusLine().size(), 200u);
  EXPECT_EQ(Boards::lastRun().state, Boards::Sending::Offline);
  EXPECT_EQ(Boards::LastRunText(), "OFFLINE - WILL SEND LATER");

  service.fault = FakeService::Fault::None;
  Start(service.url());  // the next start
  Boards::Finish(5);
  EXPECT_EQ(Seen("accepted"), 1);
  EXPECT_EQ(Boards::queued(), 0u);
  EXPECT_EQ(service.runCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Boards, ServiceFault,
                         ::testing::Values(FaultCase{"Slow", FakeService::Fault::Slow, "no answer in time"},
                                           FaultCase{"ServerError", FakeService::Fault::ServerError,
                                                     "HTTP 503: the database is down"},
                                           FaultCase{"TooMany", FakeService::Fault::TooMany, "HTTP 429"},
                                           FaultCase{"MalformedJson", FakeService::Fault::Malformed, "not understood"},
                                           FaultCase{"FiftyMegabytes", FakeService::Fault::Huge, "too long"}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(BoardsFaults, NoServiceKeepsTheNameAndMakesThePlayerBeforeTheRunGoes) {
  Start("http://127.0.0.1:9", "Zed");
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  EXPECT_FALSE(Boards::hasPlayer());
  EXPECT_EQ(Boards::queued(), 1u);
  EXPECT_EQ(Boards::LastRunText(), "OFFLINE - WILL SEND LATER");

  FakeService service;
  Start(service.url(), "");  // the name chosen offline is the one used
  Boards::Finish(5);
  EXPECT_TRUE(Boards::hasPlayer());
  EXPECT_EQ(service.runCount(), 1u);
  EXPECT_EQ(Boards::name(), "Zed");
}

TEST_F(BoardsFaults, ARefusedNameIsAskedAgainAndTheRunWaits) {
  FakeService service;
  service.fault = FakeService::Fault::NameRefused;
  Start(service.url());
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  EXPECT_FALSE(Boards::hasPlayer());
  EXPECT_EQ(Boards::queued(), 1u);
  EXPECT_NE(Boards::statusLine().find("name was refused"), std::string::npos) << Boards::statusLine();
  // Refused once, not asked again and again.
  Boards::Finish(1);
  EXPECT_EQ(service.runCount(), 0u);

  service.fault = FakeService::Fault::None;
  std::string error;
  ASSERT_TRUE(Boards::ChooseName("  Bea  ", error)) << error;
  EXPECT_EQ(Boards::name(), "Bea");
  Boards::Finish(5);
  EXPECT_TRUE(Boards::hasPlayer());
  EXPECT_EQ(service.runCount(), 1u);
}

TEST_F(BoardsFaults, ALostPlayerIsMadeAgainAndTheRunStillGoes) {
  FakeService service;
  Start(service.url());
  Boards::Finish(5);
  service.ForgetPlayers();  // the service's records were reset
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  EXPECT_EQ(service.runCount(), 1u);
  EXPECT_EQ(Boards::queued(), 0u);
}

// The service has a run under one player only. Another player's copy of it is refused as
// theirs: not taken for sent on this player's boards, and never sent again. This player's
// own run sent again (the first answer lost) is the same run, with its rank at once.
TEST_F(BoardsFaults, ARunIsSentOnlyAsItsOwnPlayers) {
  FakeService service;
  Start(service.url(), "Ann");
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  ASSERT_EQ(service.runCount(), 1u);
  ASSERT_EQ(Seen("accepted"), 1);

  // Ann's answer was lost: what was sent is forgotten, the run goes again.
  Boards::Reset();
  fs::remove(dir / "uploads.json");
  Start(service.url(), "Ann");
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  EXPECT_EQ(Seen("accepted"), 2);
  EXPECT_EQ(service.runCount(), 1u);
  EXPECT_EQ(Boards::lastRun().state, Boards::Sending::Ranked);
  EXPECT_EQ(Boards::LastRunText(), "WORLD #1 TODAY   #2 ALL TIME");

  // Another device, another player, the very same file.
  fs::path other = dir / "other";
  fs::create_directories(other / "runs");
  fs::copy_file(dir / "runs" / runName, other / "runs" / runName);
  Prefs::Reset();
  Prefs::Open(other.string());
  Runs::Setup setup;
  setup.folder = other.string();
  Runs::Configure(setup);
  auto start = [&] {
    Boards::Setup boards;
    boards.folder = other.string();
    boards.server = service.url();
    boards.playerName = "Bea";
    Boards::Configure(boards);
  };
  start();
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  EXPECT_EQ(Seen("accepted"), 2);
  EXPECT_EQ(Seen("rejected"), 1);
  EXPECT_EQ(Seen("failed"), 0);
  EXPECT_EQ(Boards::queued(), 0u);
  EXPECT_EQ(Boards::lastRun().state, Boards::Sending::Rejected);
  EXPECT_EQ(Boards::LastRunText(), "SENT BEFORE BY ANOTHER PLAYER");
  EXPECT_NE(Boards::statusLine().find("another player"), std::string::npos) << Boards::statusLine();
  EXPECT_TRUE(fs::exists(other / "runs" / runName));
  // Neither now nor at the next start, nor when the game saves it again.
  Boards::Finish(2);
  start();
  Boards::RunSaved(runName.c_str());
  Boards::Finish(2);
  EXPECT_EQ(Seen("sent"), 3);
  EXPECT_EQ(Boards::queued(), 0u);
}

// A game over's save ends in the background: the run may be queued before its file has
// its name. It is looked for again, not dropped.
TEST_F(BoardsFaults, ARunWhoseFileComesAMomentLaterIsStillSent) {
  FakeService service;
  std::string late = "run-0000000002-0123456789ab.lfr";
  Start(service.url());
  Boards::Finish(5);  // the player first
  Boards::RunSaved(late.c_str());
  UpdateUntil([] { return false; }, 0.3);
  std::ofstream(dir / "runs" / late, std::ios::binary) << RecordedRun();
  UpdateUntil([&] { return Seen("accepted") > 0; });
  EXPECT_EQ(Seen("rejected"), 0);
  EXPECT_EQ(service.runCount(), 1u);
}

TEST_F(BoardsFaults, ARunFileThatDoesNotReadIsDroppedNotSent) {
  FakeService service;
  std::string bad = "run-0000000001-0123456789ab.lfr";
  std::ofstream(dir / "runs" / bad, std::ios::binary) << RecordedRun().substr(0, RecordedRun().size() / 2);
  Start(service.url());
  Boards::RunSaved(bad.c_str());
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  EXPECT_EQ(Seen("rejected"), 1);
  EXPECT_EQ(service.runCount(), 1u);  // the good one behind it went all the same
  EXPECT_EQ(Boards::queued(), 0u);
}

TEST_F(BoardsFaults, WatchingADownloadedRunThatDoesNotReadSaysSo) {
  FakeService service;
  Start(service.url());
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  ASSERT_EQ(service.runCount(), 1u);

  service.fault = FakeService::Fault::BadRunFile;
  Boards::Watch("r1");
  UpdateUntil([] { return !Boards::watchLoading(); });
  EXPECT_FALSE(Boards::watchError().empty());
  EXPECT_FALSE(Boards::TakeDownloaded());

  service.fault = FakeService::Fault::None;
  Boards::Watch("r1");
  UpdateUntil([] { return !Boards::watchLoading(); });
  EXPECT_TRUE(Boards::watchError().empty()) << Boards::watchError();
  auto run = Boards::TakeDownloaded();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->Encode(), RecordedRun());
  EXPECT_FALSE(Boards::TakeDownloaded());  // once
}

TEST_F(BoardsFaults, BoardsAreReadWithTheirEntries) {
  FakeService service;
  Start(service.url());
  Boards::RunSaved(runName.c_str());
  Boards::Finish(5);
  Boards::Fetch(Boards::Board::Today);
  UpdateUntil([] { return !Boards::board(Boards::Board::Today).loading; });
  const WorldBoard& b = Boards::board(Boards::Board::Today);
  ASSERT_TRUE(b.loaded) << b.error;
  ASSERT_EQ(b.top.size(), 1u);
  EXPECT_EQ(b.top[0].name, "Ann");
  EXPECT_EQ(b.top[0].cause, "Pit");
  EXPECT_EQ(b.top[0].run, "r1");
  EXPECT_TRUE(b.top[0].own);

  service.fault = FakeService::Fault::Huge;
  Boards::Fetch(Boards::Board::AllTime);
  UpdateUntil([] { return !Boards::board(Boards::Board::AllTime).loading; });
  EXPECT_FALSE(Boards::board(Boards::Board::AllTime).loaded);
  EXPECT_NE(Boards::board(Boards::Board::AllTime).error.find("too long"), std::string::npos);
}

TEST(BoardsNames, AreTrimmedAndChecked) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  };
  for (const Case& c : {Case{"Ann", true, "Ann"}, Case{"  Ann B  ", true, "Ann B"}, Case{"", false, ""},
                        Case{"    ", false, ""}, Case{"sixteen chars ok", true, "sixteen chars ok"},
                        Case{"seventeen chars!!", false, ""}, Case{"tab\there", false, ""},
                        Case{"caf\xc3\xa9", false, ""}, Case{"'; DROP TABLE--", true, "'; DROP TABLE--"}}) {
    std::string trimmed, error;
    EXPECT_EQ(Boards::CheckName(c.in, trimmed, error), c.ok) << c.in;
    if (c.ok) EXPECT_EQ(trimmed, c.out);
    else EXPECT_FALSE(error.empty());
  }
}

TEST(BoardsSettings, AreReadFromTheOnlineFile) {
  Boards::Settings s;
  std::string error;
  ASSERT_TRUE(Boards::ReadSettings("server = \"http://example:1\"\ntimeout_seconds = 4\n", s, error)) << error;
  EXPECT_EQ(s.server, "http://example:1");
  EXPECT_EQ(s.timeoutSeconds, 4);
  EXPECT_FALSE(Boards::ReadSettings("timeout_seconds = 0\n", s, error));
  EXPECT_FALSE(Boards::ReadSettings("server = \n", s, error));
}

}  // namespace
}  // namespace lf
