// What a game over's save costs the frame it happens in: the best score stored in the
// preferences and the run written and put in the score table, with the background commits
// on as the game has them. The time is what the game's own thread spends; what is left to
// the background thread is waited for outside the timing (and shown as "after_ms");
// "worst_ms" is the longest game over's.
// Arg 1 keeps the disk busy meanwhile (another writer syncing big files), as a machine
// with other programs at work would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "engine/file_io.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "runs/runs.h"
#include "score/game_over_controller.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

// Writes and syncs a 4 MB file over and over until stopped.
class BusyDisk {
 public:
  explicit BusyDisk(std::string file) : file_(std::move(file)) {
    worker_ = std::thread([this] {
      const std::string block(1 << 20, 'x');
      while (!stop_) {
        fileio::Remove(file_);
        int fd = fileio::CreateNew(file_);
        if (fd < 0) return;
        for (int i = 0; i < 4 && !stop_; i++)
          if (fileio::Write(fd, block.data(), block.size()) < 0) break;
        fileio::Sync(fd);
        fileio::Close(fd);
      }
    });
  }
  ~BusyDisk() {
    stop_ = true;
    worker_.join();
    fileio::Remove(file_);
  }

 private:
  std::string file_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

void BM_GameOverSave(benchmark::State& state) {
  SetQuietLog(true);
  const fs::path dir = fs::temp_directory_path() / ("lf_save_bench_" + std::to_string(fileio::ProcessId()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Time::Reset();
  Prefs::Reset();
  Prefs::Open(dir.string());
  Prefs::NeverLower("HighScore");
  Runs::Setup setup;
  setup.folder = dir.string();
  setup.seed = 7;
  Runs::Configure(setup);
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  Engine engine(o);
  engine.SetAfterInput([&engine] { Runs::AfterInput(engine.input()); });
  Files::SetBackgroundCommits(true);
  std::unique_ptr<BusyDisk> busy;
  if (state.range(0) != 0) busy = std::make_unique<BusyDisk>((dir / "busy.bin").string());
  int score = 0;
  double afterSeconds = 0, worstSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Runs::BeginGame();
    for (int f = 0; f < 60; f++) engine.Frame(1.0f / 60.0f);
    score += 100;  // a new best every game: the preferences are written each time
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    GameOverController::DecideBestScore(score);
    Runs::GameLeft();
    worstSeconds =
        std::max(worstSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    Files::FinishWrites();
    afterSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  busy.reset();
  state.counters["after_ms"] = 1000.0 * afterSeconds / double(state.iterations());
  state.counters["worst_ms"] = 1000.0 * worstSeconds;
  Files::SetBackgroundCommits(false);
  Runs::Reset();
  Prefs::Reset();
  fs::remove_all(dir);
  SetQuietLog(false);
}
BENCHMARK(BM_GameOverSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
}  // namespace lf
