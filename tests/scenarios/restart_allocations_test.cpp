// A restart builds the new game in the memory of the old one: once the first restart has
// warmed the recycling up, the next builds its whole scene (pools, controls screen, menus'
// callbacks, templates, names, the physics world and Box2D's own memory) and plays its
// first seconds without going to the heap at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arena/layer_file.h"
#include "content/scenes/main.h"
#include "core/launch_options.h"
#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "support/whole_game.h"

namespace lf {
namespace {

TEST(RestartAllocations, ARestartAfterAWarmedOneBuildsAndPlaysTheGameInTheOldOnesMemory) {
  if (!AllocationCountingEnabled()) GTEST_SKIP() << "allocations are not counted in this build";
  SetQuietLog(true);
  std::string dir =
      (std::filesystem::temp_directory_path() / ("lf_restart_allocs_" + std::to_string(::getpid()))).string();
  std::string error;
  ASSERT_TRUE(testing::LoadWholeGame(dir, 3, error)) << error;
  LaunchOptions::current().bot = true;
  Scene::SetSceneList({{"MainMenu", [](Scene&) {}}, {"Main", content::BuildMainScene}});
  std::vector<uint64_t> perRestart, perGameStart;
  {
    EngineOptions o;
    o.headless = true;
    o.audio = false;
    Engine engine(o);
    ASSERT_TRUE(engine.scene().LoadSceneNow("Main"));
    const float dt = 1.0f / 60.0f;
    for (int f = 0; f < 120; f++) engine.Frame(dt);  // every component awake and running
    for (int game = 0; game < 6; game++) {
      ASSERT_TRUE(engine.scene().LoadScene("Main"));
      uint64_t before = AllocationCount();
      engine.Frame(dt);  // the restart: the old scene goes, the new one is built and warmed
      perRestart.push_back(AllocationCount() - before);
      before = AllocationCount();
      // The new game's first two seconds: its fixtures, pairs and contacts made afresh.
      for (int f = 0; f < 120; f++) engine.Frame(dt);
      perGameStart.push_back(AllocationCount() - before);
    }
  }
  LaunchOptions::current().bot = false;
  Prefs::Reset();
  std::filesystem::remove_all(dir);
  SetQuietLog(false);
  // The first restart may still grow the recycling; from the second on nothing is
  // allocated (before the scene was rebuilt in place it was about 220, and before the
  // physics world took the last one's memory 25, and as many again in the new game's
  // first steps).
  for (size_t i = 1; i < perRestart.size(); i++) {
    EXPECT_EQ(perRestart[i], 0u) << "restart " << i + 1;
    EXPECT_EQ(perGameStart[i], 0u) << "the first two seconds after restart " << i + 1;
  }
}

}  // namespace
}  // namespace lf
