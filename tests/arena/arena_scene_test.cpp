// The arena as the Main scene builds it: the shipped layers on the real board, floor,
// warning tiles and HUD, run headless at the fixed frame time.
#include "support/arena_fixture.h"
#include "arena/layer_file.h"
#include "arena/level_text_controller.h"
#include "content/scenes/main.h"
#include "content/templates/arena.h"
#include "core/sound_pool.h"
#include "engine/alloc_count.h"
#include "engine/files.h"

namespace lf::testing {
namespace {

class SoundStandIn : public Component {
  LF_COMPONENT(SoundStandIn)
 public:
  static void RegisterMessages(MessageTable<SoundStandIn>& m) { m.On("PlayWithoutPitch", &SoundStandIn::Play); }
  void Play() { gameObject().SetActive(false); }
};

TEST_F(ArenaTest, TheShippedLayersCycleOnTheRealBoardWithoutAllocatingInSteadyPlay) {
  const std::string oldDir = Files::dataDir();
  Files::SetDataDir(std::string(LAYERFALL_TEST_DIR) + "/../data");
  std::string error;
  ASSERT_TRUE(LoadLayerSet(error)) << error;
  Files::SetDataDir(oldDir);
  content::RegisterArenaTemplates();
  const Template& sound = Templates::Register("RoomChangeWarning", [](GameObject& o) { o.Add<SoundStandIn>(); });
  Scene& s = scene();
  s.Build([&] {
    GameObject& pools = s.CreateObject("Pools");
    pools.Add<ObjectPool>().objectPrefabs = {Templates::Find("TileSpawnEffect"), Templates::Find("TileDeathParticle")};
    pools.Add<SoundPool>().objectPrefabs = {&sound};
    content::AddArena(s, nullptr);
  });
  ASSERT_NE(GameBoard::current, nullptr);
  ASSERT_NE(s.Find("LevelText"), nullptr);

  // Two warnings and the second layer's steady middle.
  uint64_t allocationsInSteadyPlay = 0, before = 0;
  for (int f = 1; f <= 60 * 100; f++) {
    if (f == 60 * 75) before = AllocationCount();  // the second layer, built long since
    Frame();
    if (f == 60 * 95) allocationsInSteadyPlay = AllocationCount() - before;
  }
  const auto staged = Events("layer_staged"), active = Events("layer_active");
  ASSERT_GE(staged.size(), 2u);
  ASSERT_GE(active.size(), 2u);
  EXPECT_NEAR(active[0].t - staged[0].t, 6.0f, 0.05f);
  EXPECT_NEAR(staged[1].t - staged[0].t, 51.0f, 0.05f);
  EXPECT_NE(active[0].name, active[1].name);
  EXPECT_FALSE(active[0].boss);
  int warnings = 0;
  for (const TraceEvent& e : events) warnings += e.event == "sound" && e.name == "RoomChangeWarning";
  EXPECT_EQ(warnings, 3 * int(staged.size()));
  EXPECT_EQ(allocationsInSteadyPlay, 0u);
}

}  // namespace
}  // namespace lf::testing
