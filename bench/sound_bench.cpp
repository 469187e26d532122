// What the sound side costs: making every clip at start-up, and mixing a busy frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/sound/sounds.h"
#include "engine/audio/audio_mixer.h"

namespace {

void BM_GenerateEffects(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lf::sound::detail::MakeEffects());
}
BENCHMARK(BM_GenerateEffects)->Unit(benchmark::kMillisecond);

void BM_GenerateMusic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lf::sound::detail::MakeMusic());
}
BENCHMARK(BM_GenerateMusic)->Unit(benchmark::kMillisecond);

// One device callback's worth (512 frames, about 10 ms) with `voices` pitched voices.
void BM_MixerRender(benchmark::State& state) {
  const std::vector<lf::AudioClip>& clips = lf::sound::All();
  lf::AudioMixer mixer;
  for (int i = 0; i < state.range(0); ++i)
    mixer.Play({.clip = &clips[std::size_t(i) % clips.size()], .pitch = 0.95f + 0.003f * float(i), .loop = true});
  std::vector<float> out(512 * 2);
  for (auto _ : state) {
    mixer.Render(out.data(), 512);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixerRender)->Arg(8)->Arg(32)->Arg(64);

}  // namespace

// Google Benchmark's main, weak so that a benchmark file that brings its own wins.
__attribute__((weak)) int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
