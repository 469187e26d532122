// A game is recorded while it is played: its input is packed and written out a block at a
// time, so a long game (the autopilot plays for hours) holds no more memory than a short
// one, and the run file it leaves reads back frame for frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/input_actions.h"
#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/input/action_record.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "runs/packing.h"
#include "runs/runs.h"
#include "runs/score_table.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

// Bytes that pack poorly and well by turns, as a stick's stream does.
std::vector<uint8_t> Stream(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; i++) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = (i / 5000) % 2 ? uint8_t(x >> 24) : uint8_t(i % 7 == 0 ? 0x11 : 0);
  }
  return bytes;
}

TEST(Packer, ByteByByteTakenInPiecesGivesWhatPackGives) {
  const std::vector<uint8_t> bytes = Stream(300000);
  const std::string whole = Pack(bytes);
  Packer packer;
  for (int round = 0; round < 2; round++) {  // the second after Restart: learnt afresh
    packer.Restart();
    std::string pieces;
    for (size_t i = 0; i < bytes.size(); i++) {
      packer.Put(bytes[i]);
      if (i % 7919 == 0) pieces += packer.out(), packer.out().clear();
    }
    packer.Finish();
    pieces += packer.out();
    packer.out().clear();
    EXPECT_EQ(packer.bytesIn(), bytes.size());
    EXPECT_EQ(pieces, whole) << "round " << round;
  }
}

TEST(Packer, CrcOfPiecesChainsToTheCrcOfTheWhole) {
  const std::vector<uint8_t> bytes = Stream(70000);
  const uint32_t whole = Crc32(bytes.data(), bytes.size());
  for (size_t cut : {size_t(0), size_t(1), size_t(4096), size_t(69999), bytes.size()}) {
    uint32_t crc = Crc32(bytes.data(), cut);
    crc = Crc32(bytes.data() + cut, bytes.size() - cut, crc);
    EXPECT_EQ(crc, whole) << "cut at " << cut;
  }
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);  // the check value of CRC-32
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Prefs::Reset();
    // A folder per test: the tests run side by side.
    dir = fs::temp_directory_path() /
          (std::string("layerfall-recording-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    engine = testing::MakeHeadlessEngine();
    Runs::Setup setup;
    setup.folder = dir.string();
    setup.seed = 9;
    Runs::Configure(setup);
    engine->SetAfterInput([this] { Runs::AfterInput(engine->input()); });
  }
  void TearDown() override {
    Runs::Reset();
    engine.reset();
    Prefs::Reset();
    fs::remove_all(dir);
  }
  /// A game begun and played for 200 frames (left to the caller).
  void Play() {
    Runs::BeginGame();
    for (int i = 0; i < 200; i++) engine->Frame(1 / 60.f);
  }
  /// A game played and left: what its game over allocated.
  uint64_t AllocationsOfAGameOver() {
    Play();
    const uint64_t before = AllocationCount();
    Runs::GameLeft();
    return AllocationCount() - before;
  }
  std::vector<fs::path> RunFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "runs", ec)) files.push_back(e.path());
    return files;
  }
  fs::path dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(RecordingTest, ALongGameRecordsWithoutAllocatingAndReadsBackFrameForFrame) {
  const ActionId lh = ToId(Actions::LeftStickHorizontal), rv = ToId(Actions::RightStickVertical);
  constexpr int kFrames = 120000;  // over half an hour: megabytes of stick, packed and written out
  std::vector<float> readLh, readRv;
  readLh.reserve(kFrames);
  readRv.reserve(kFrames);
  Runs::BeginGame();
  uint64_t allocationsBefore = 0;
  for (int i = 0; i < kFrames; i++) {
    if (i == 1000) allocationsBefore = AllocationCount();
    // Off the axis grid, so every frame stores whole floats.
    engine->input().InjectStick(0, {0.3f + 0.5f * std::sin(float(i) * 0.01f), 0});
    engine->input().InjectStick(1, {0, -0.2f + 0.7f * std::cos(float(i) * 0.013f)});
    engine->Frame(1 / 60.f);
    readLh.push_back(engine->input().GetAxis(lh));
    readRv.push_back(engine->input().GetAxis(rv));
  }
  if (AllocationCountingEnabled()) {
    EXPECT_EQ(AllocationCount() - allocationsBefore, 0u) << "recording grew its memory";
  }
  // No file in the data folder while the game is on: the recording has no name there.
  EXPECT_TRUE(RunFiles().empty());

  Runs::GameLeft();
  std::vector<fs::path> files = RunFiles();
  ASSERT_EQ(files.size(), 1u) << "only the run file is left";
  EXPECT_EQ(files[0].extension(), ".lfr");
  EXPECT_GT(fs::file_size(files[0]), 128u * 1024) << "the stream filled several of its 64 KB blocks";
  std::string error;
  auto run = Runs::Load(files[0].string(), error);
  ASSERT_TRUE(run) << error;
  EXPECT_EQ(run->summary.frames, uint32_t(kFrames));
  ActionDecoder decoder(run->actions.data(), run->actions.size());
  ActionFrame f;
  for (int i = 0; i < kFrames; i++) {
    ASSERT_TRUE(decoder.Next(f)) << "frame " << i << ": " << decoder.error();
    ASSERT_EQ(f.axes[size_t(lh.index)], readLh[size_t(i)]) << "frame " << i;
    ASSERT_EQ(f.axes[size_t(rv.index)], readRv[size_t(i)]) << "frame " << i;
  }
  EXPECT_TRUE(decoder.atEnd());
}

// Every game of a session plays on its own seed: the launch seed for the first, then the
// next of a fixed sequence from it at each restart, recorded in the game's run; a session
// launched again with the same seed plays the same seeds.
TEST_F(RecordingTest, EachGameOfASessionPlaysOnTheNextSeedOfTheSequence) {
  static constexpr uint64_t kSeeds[] = {9, 0xaeaf52febe706064, 0xe58df79ac22c328e};
  auto session = [this] {
    std::vector<uint64_t> seeds;
    for (size_t i = 0; i < std::size(kSeeds); i++) {
      Play();
      seeds.push_back(Runs::gameSeed());
      Runs::GameLeft();
      std::string error;
      auto run = Runs::Load((dir / Runs::lastSaved()).string(), error);
      EXPECT_TRUE(run && run->seed == seeds.back()) << error;
    }
    return seeds;
  };
  std::vector<uint64_t> first = session();
  for (size_t i = 0; i < std::size(kSeeds); i++)
    EXPECT_EQ(first[i], kSeeds[i]) << "game " << i << std::hex << " 0x" << first[i];
  Runs::Setup setup;
  setup.folder = dir.string();
  setup.seed = 9;
  Runs::Configure(setup);
  EXPECT_EQ(session(), first);
}

// A game over writes the run, puts it in the score table and drops the oldest runs. After
// the first, the next one allocates nothing of its own: the table is kept in memory while
// the file reads back as written, the runs folder is listed once, and every name and text
// (the file writers' included) is made in storage kept from game to game.
TEST_F(RecordingTest, ASecondGameOverSavesWithoutAllocating) {
  // A full table of games that any new game beats, and more old runs than are kept.
  ScoreTable full;
  for (size_t i = 0; i < ScoreTable::kKept; i++) {
    ScoreEntry e;
    e.score = -1;
    e.date = "2026-01-05 10:00";
    e.weapon = "BasicGun";
    e.replay = "run-0000000000-000000000000-gone.lfr";  // long gone from runs/
    full.Insert(e);
  }
  ASSERT_TRUE(full.Save(Runs::TablePath()));
  fs::create_directories(dir / "runs");
  for (int i = 0; i < Runs::kKeptRuns + 5; i++) {
    char name[64];
    std::snprintf(name, sizeof name, "run-%010d-000000000000.lfr", i);
    ASSERT_TRUE(std::ofstream(dir / "runs" / name, std::ios::binary)) << name;
    // An hour old: older than the games below even where file times count whole seconds.
    fs::last_write_time(dir / "runs" / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  Play();
  Runs::GameLeft();
  Play();
  const uint64_t before = AllocationCount();
  Runs::GameLeft();
  const uint64_t saving = AllocationCount() - before;

  EXPECT_EQ(Runs::lastRank(), 2) << "a tie ranks below the older game";
  ScoreTable table = ScoreTable::Load(Runs::TablePath());
  ASSERT_EQ(table.best.size(), ScoreTable::kKept);
  EXPECT_EQ(table.best[0].score, 0);
  EXPECT_EQ("runs/" + table.best[1].replay, Runs::lastSaved());
  EXPECT_EQ(table.best[2].score, -1);
  EXPECT_EQ(RunFiles().size(), size_t(Runs::kKeptRuns));
  EXPECT_TRUE(fs::exists(dir / Runs::lastSaved()));
  EXPECT_TRUE(fs::exists(dir / "runs" / table.best[0].replay));

  // The file writers keep their names' room too: the second game over allocates nothing.
  if (AllocationCountingEnabled()) {
    EXPECT_EQ(saving, 0u) << "the game over allocated";
  }
}

// While the table still fills up, as in a fresh data folder, and with the writes finished on
// the game's background thread: from the second game over on, none allocates (each new
// entry takes room made at the first, and every file name fits the writers' and the
// ring's kept strings, whichever the ring hands back).
TEST_F(RecordingTest, GameOversWhileTheTableFillsUpAllocateNothingAfterTheFirst) {
  ScoreTable::MakeRoomForNewEntries();  // as a first game over left it, whatever ran before
  Files::SetBackgroundCommits(true);
  Play();
  Runs::GameLeft();
  Files::FinishWrites();
  std::vector<uint64_t> saving;
  for (int game = 2; game <= 6; game++) {
    saving.push_back(AllocationsOfAGameOver());
    Files::FinishWrites();
  }
  Files::SetBackgroundCommits(false);
  EXPECT_EQ(ScoreTable::Load(Runs::TablePath()).best.size(), 6u);
  if (AllocationCountingEnabled()) {
    for (size_t i = 0; i < saving.size(); i++) EXPECT_EQ(saving[i], 0u) << "game over " << i + 2;
  }
}

// The daily challenge fills its day's table beside the best one: each game over takes room
// for two entries, and from the second game over on none allocates either.
TEST_F(RecordingTest, DailyGameOversFillingBothTablesAllocateNothingAfterTheFirst) {
  ScoreTable::MakeRoomForNewEntries();  // as a first game over left it, whatever ran before
  Runs::Setup setup;
  setup.folder = dir.string();
  setup.seed = 9;
  setup.daily = "2026-12-25";
  Runs::Configure(setup);
  Play();
  Runs::GameLeft();
  std::vector<uint64_t> saving;
  for (int game = 2; game <= 8; game++) {
    saving.push_back(AllocationsOfAGameOver());
  }
  const ScoreTable table = ScoreTable::Load(Runs::TablePath());
  EXPECT_EQ(table.best.size(), 8u);
  ASSERT_EQ(table.daily.count("2026-12-25"), 1u);
  EXPECT_EQ(table.daily.at("2026-12-25").size(), 8u);
  if (AllocationCountingEnabled()) {
    for (size_t i = 0; i < saving.size(); i++) EXPECT_EQ(saving[i], 0u) << "game over " << i + 2;
  }
}

// The table kept in memory is only trusted while the file reads back as this game wrote
// it: a game sharing the data folder that wrote in between is read, not overwritten.
TEST_F(RecordingTest, ATableWrittenByAnotherGameMeanwhileIsReadAgainAndKept) {
  Runs::BeginGame();
  engine->Frame(1 / 60.f);
  Runs::GameLeft();
  ScoreTable other = ScoreTable::Load(Runs::TablePath());
  ASSERT_EQ(other.best.size(), 1u);
  ScoreEntry theirs;
  theirs.score = 1000;
  theirs.date = "2026-01-05 10:00";
  other.Insert(theirs);
  ASSERT_TRUE(other.Save(Runs::TablePath()));

  Runs::BeginGame();
  engine->Frame(1 / 60.f);
  Runs::GameLeft();
  ScoreTable table = ScoreTable::Load(Runs::TablePath());
  ASSERT_EQ(table.best.size(), 3u);
  EXPECT_EQ(table.best[0].score, 1000);
  EXPECT_EQ(Runs::lastRank(), 3);
}

// Another game in the middle of its own save: it holds the data folder's lock until let go
// (or, should this game's save wait for it on the game's thread, a while later), and
// stores what it has just before it lets go.
class OtherGameSaving {
 public:
  explicit OtherGameSaving(const fs::path& dir) {
    thread_ = std::thread([this, folder = dir.string()] {
      Files::FolderLock lock(folder);
      std::unique_lock wait(mutex_);
      held_ = true;
      changed_.notify_all();
      changed_.wait_for(wait, std::chrono::seconds(20), [this] { return bool(store_); });
      if (store_) store_();
    });
    std::unique_lock wait(mutex_);
    changed_.wait(wait, [this] { return held_; });
  }
  void StoreAndLetGo(std::function<void()> store) {
    {
      std::lock_guard lock(mutex_);
      store_ = std::move(store);
    }
    changed_.notify_all();
    thread_.join();
  }
  ~OtherGameSaving() {
    if (thread_.joinable()) StoreAndLetGo([] {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::function<void()> store_;
  std::thread thread_;
};

// A game over while another game saves: the best score and the table's ranks are this
// game's at once, nothing waits for the other game's lock (nothing is written while it
// holds it), and once it lets go the files take this game's best and run without losing
// the higher best and the entry the other stored meanwhile; the game's next save learns
// the higher best.
TEST_F(RecordingTest, AGameOverWaitsForNoOtherGameAndKeepsWhatItStoredMeanwhile) {
  Prefs::Open(dir.string());
  Prefs::NeverLower("HighScore");
  Prefs::SetInt("HighScore", 100);
  ASSERT_TRUE(Prefs::Save());
  Play();
  Runs::GameLeft();
  const std::string prefsBefore = Slurp(dir / "prefs.json"), tableBefore = Slurp(Runs::TablePath());
  Files::SetBackgroundCommits(true);
  {
    OtherGameSaving other(dir);
    Play();
    Prefs::SetInt("HighScore", 500);
    EXPECT_TRUE(Prefs::SaveInBackground());
    Runs::GameLeft();
    EXPECT_EQ(Prefs::GetInt("HighScore"), 500);
    EXPECT_EQ(Runs::lastRank(), 2) << "a tie ranks below the older game";
    EXPECT_EQ(Slurp(dir / "prefs.json"), prefsBefore);
    EXPECT_EQ(Slurp(Runs::TablePath()), tableBefore);
    EXPECT_EQ(Runs::StoredTable().best.size(), 2u) << "the screens show the run just played";
    other.StoreAndLetGo([this] {
      ScoreTable theirs = ScoreTable::Load(Runs::TablePath());
      ScoreEntry e;
      e.score = 1000;
      e.date = "2026-01-05 10:00";
      e.cause = "Pit";
      theirs.Insert(e);
      EXPECT_TRUE(theirs.Save(Runs::TablePath()));
      EXPECT_TRUE(Files::WriteAtomic((dir / "prefs.json").string(), R"({"ints":{"HighScore":900}})"));
    });
  }
  Files::FinishWrites();
  Files::SetBackgroundCommits(false);
  const ScoreTable table = ScoreTable::Load(Runs::TablePath());
  ASSERT_EQ(table.best.size(), 3u);
  EXPECT_EQ(table.best[0].score, 1000);
  EXPECT_EQ("runs/" + table.best[2].replay, Runs::lastSaved());
  EXPECT_TRUE(fs::exists(dir / Runs::lastSaved()));
  EXPECT_EQ(nlohmann::json::parse(Slurp(dir / "prefs.json"))["ints"]["HighScore"], 900);
  EXPECT_TRUE(Prefs::Save());
  EXPECT_EQ(Prefs::GetInt("HighScore"), 900);
}

// A run from a stranger names settings no game records (the best score, the volumes, the
// window) and was played against a far higher best: watching it to the end changes nothing
// the watcher has, in memory or on disk.
TEST_F(RecordingTest, AWatchedRunLeavesEveryPreferenceAsItWas) {
  Prefs::Open(dir.string());
  Prefs::NeverLower("HighScore");
  Prefs::SetInt("HighScore", 5000);
  ASSERT_TRUE(Prefs::Save());
  const std::string before = Slurp(dir / "prefs.json");
  Play();
  Runs::GameLeft();
  std::string error;
  auto run = Runs::Load((dir / Runs::lastSaved()).string(), error);
  ASSERT_TRUE(run) << error;
  run->hadBest = true;
  run->best = 900000;
  run->settings.push_back({"HighScore", 1, 123456789, 0});
  run->settings.push_back({"MusicVolume", 2, 0, 0});
  run->settings.push_back({"Fullscreen", 1, 1, 0});
  run->settings.push_back({"ScreenShake", 2, 0, 0.25f});
  Runs::Watch(std::move(*run), false);
  Runs::BeginGame();
  EXPECT_EQ(Prefs::GetFloat("ScreenShake", 1), 0.25f);  // the recorded game's own setting plays
  for (int i = 0; i < 100; i++) engine->Frame(1 / 60.f);
  Prefs::Save();  // as a game over or the options would, mid-playback
  Runs::GameLeft();
  EXPECT_EQ(Prefs::GetInt("HighScore"), 5000);
  EXPECT_FALSE(Prefs::HasKey("MusicVolume"));
  EXPECT_FALSE(Prefs::HasKey("Fullscreen"));
  EXPECT_FALSE(Prefs::HasKey("ScreenShake"));
  Prefs::Save();
  EXPECT_EQ(Slurp(dir / "prefs.json"), before);
}

}  // namespace
}  // namespace lf
