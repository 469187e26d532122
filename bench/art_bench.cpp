// Cold generation of the whole sprite set: it runs once at start-up, so it
// must stay well under a third of a second in a release build.
#include <benchmark/benchmark.h>

#include "content/art/art.h"
#include "engine/font/pixel_font.h"

static void BM_GenerateAllSheets(benchmark::State& state) {
  for (auto _ : state) {
    auto sheets = lf::art::GenerateSheets();
    benchmark::DoNotOptimize(sheets.data());
  }
}
BENCHMARK(BM_GenerateAllSheets)->Unit(benchmark::kMillisecond);

static void BM_DrawHudText(benchmark::State& state) {
  lf::Image img(320, 40);
  for (auto _ : state) {
    lf::PixelFont::Draw(img, 2, 2, "SCORE 001234560  x12.5", {255, 255, 255, 255}, 2);
    benchmark::DoNotOptimize(img.pixels.data());
  }
}
BENCHMARK(BM_DrawHudText);
