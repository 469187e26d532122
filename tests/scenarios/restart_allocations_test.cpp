// A restart builds the new game in the memory of the old one: once the first restart has
// warmed the recycling up, the next builds its whole scene (pools, controls screen, menus'
// callbacks, templates, names) without going back to the heap for more than the few
// pieces listed below.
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

// What a restart still takes from the heap: the physics world made afresh for every game
// (Box2D's world, tree and block allocator, and our world's own tables), the game's start
// time as text, the physics and sorting layer tables and a few components' first buffers.
constexpr uint64_t kMostAllocationsOfARestart = 30;  // 25 to 26 measured

TEST(RestartAllocations, ARestartAfterAWarmedOneBuildsTheSceneInTheOldOnesMemory) {
  if (!AllocationCountingEnabled()) GTEST_SKIP() << "allocations are not counted in this build";
  SetQuietLog(true);
  std::string dir =
      (std::filesystem::temp_directory_path() / ("lf_restart_allocs_" + std::to_string(::getpid()))).string();
  std::string error;
  ASSERT_TRUE(testing::LoadWholeGame(dir, 3, error)) << error;
  LaunchOptions::current().bot = true;
  Scene::SetSceneList({{"MainMenu", [](Scene&) {}}, {"Main", content::BuildMainScene}});
  std::vector<uint64_t> perRestart;
  {
    EngineOptions o;
    o.headless = true;
    o.audio = false;
    Engine engine(o);
    ASSERT_TRUE(engine.scene().LoadSceneNow("Main"));
    const float dt = 1.0f / 60.0f;
    for (int game = 0; game < 4; game++) {
      for (int f = 0; f < 120; f++) engine.Frame(dt);  // every component awake and running
      ASSERT_TRUE(engine.scene().LoadScene("Main"));
      const uint64_t before = AllocationCount();
      engine.Frame(dt);  // the restart: the old scene goes, the new one is built and warmed
      perRestart.push_back(AllocationCount() - before);
    }
  }
  LaunchOptions::current().bot = false;
  Prefs::Reset();
  std::filesystem::remove_all(dir);
  SetQuietLog(false);
  // The first restart may still grow the recycling; from the second on none goes past
  // the few pieces above (before the scene was rebuilt in place it was about 220).
  for (size_t i = 1; i < perRestart.size(); i++)
    EXPECT_LE(perRestart[i], kMostAllocationsOfARestart) << "restart " << i + 1;
}

}  // namespace
}  // namespace lf
