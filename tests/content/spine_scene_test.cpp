// The vehicle as the game scene builds it: every pool name resolves, it drives and fires
// each weapon at that weapon's cadence, beams chain through the range's splitters, and
// sustained fire allocates nothing once the pools have grown.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/game_fixture.h"
#include "content/assets.h"
#include "content/layer_setup.h"
#include "content/scenes/main.h"
#include "content/scenes/range.h"
#include "content/templates/pools.h"
#include "content/templates/weapons.h"
#include "core/launch_options.h"
#include "engine/alloc_count.h"
#include "engine/files.h"
#include "engine/input/input.h"
#include "engine/physics/physics_layers.h"
#include "player/player_controller.h"
#include "weapons/gun_controller.h"
#include "weapons/laser.h"

namespace lf::testing {
namespace {

class SpineSceneTest : public GameTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(content::LoadArt(error)) << error;
    Files::SetDataDir(LAYERFALL_TEST_DIR "/../data");
    ASSERT_TRUE(content::LoadWeaponData(error)) << error;
    GameTest::SetUp();
  }
  void TearDown() override {
    LaunchOptions::current().give.clear();
    GameTest::TearDown();
    PhysicsLayers::Reset();
  }
  void Build(bool sandbox = false) {
    scene().Build([&] {
      if (sandbox) content::BuildRangeScene(scene());
      else content::AddSpine(scene());
    });
    Frame();
    player = PlayerController::current;
    ASSERT_NE(player, nullptr);
  }
  Vec2 PlayerAt() const { return player->gameObject().position2(); }
  size_t ShotsOf(std::string_view weapon) const {
    size_t n = 0;
    for (const std::string& l : trace)
      if (l.find("\"event\":\"shot\"") != std::string::npos &&
          l.find("\"weapon\":\"" + std::string(weapon) + "\"") != std::string::npos)
        n++;
    return n;
  }

  PlayerController* player = nullptr;
};

TEST_F(SpineSceneTest, EveryNameThePoolsAreAskedForResolves) {
  Build();
  for (const std::string& name : content::ObjectPoolNames()) {
    // Asking for a copy is the real check: a name that is listed but has no working template fails
    // here, not in the middle of a game.
    GameObject* o = ObjectPool::current->Instantiate(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ(o->name(), name);
  }
  const char* sounds[] = {"Hurt",    "Death",       "HealthPickup", "ArmorPickup",       "LowHealth",  "ItemPickup",
                          "Impact",  "Explosion",   "Biforcate",    "RoomChangeWarning", "SpawnLarge", "Reload",
                          "Shotgun", "TurretShoot", "BossDeath1",   "BossTrident",       "BossDeath2", "BloodSplat"};
  for (const char* s : sounds) EXPECT_NE(SoundPool::current->Instantiate(s, Vec3()), nullptr) << s;
  for (const GunData& g : content::Weapons().guns) {
    EXPECT_NE(SoundPool::current->Instantiate(g.soundName, Vec3()), nullptr) << g.soundName;
    EXPECT_NE(g.normalSprite, g.upgradedSprite);
  }
  // Everything just taken from the pools now runs together for two frames, which exercises the
  // objects' first updates as well as their creation.
  Frame(2);
}

// The most copies the game's pools make: what long games were seen to need, with room to
// spare. A limit lower than a long game needs would play another game (a spawner waiting for
// a copy); one far higher would let a broken layer fill the scene.
TEST_F(SpineSceneTest, ThePoolsMakeAtMostTheCopiesLongGamesNeedWithRoomToSpare) {
  Build();
  const std::pair<const char*, size_t> objects[] = {
      {"TileSpawnEffect", 1600}, {"TileDeathParticle", 1024},
      {"Splatter", 640},         {"ShotHit", 128},
      {"BloodParticles", 128},   {"Mouther", 128},
      {"EnemyBullet", 128},      {"MachineGunBullet", 256},
      {"FlameBullet", 256},      {"SmallExplosion", 64},
      {"LaserHit", 64},
  };
  for (const auto& [name, most] : objects) EXPECT_EQ(ObjectPool::current->CopyLimit(name), most) << name;
  const std::pair<const char*, size_t> sounds[] = {{"Impact", 128}, {"BloodSplat", 128}, {"Explosion", 64}};
  const SoundPool& soundPool = *SoundPool::current;
  for (const auto& [name, most] : sounds) {
    size_t limit = 0;
    for (size_t i = 0; i < soundPool.objectPrefabs.size(); i++)
      if (soundPool.objectPrefabs[i] && soundPool.objectPrefabs[i]->name == name)
        limit = i < soundPool.maxCopies.size() && soundPool.maxCopies[i] ? soundPool.maxCopies[i]
                                                                         : soundPool.defaultMaxCopies;
    EXPECT_EQ(limit, most) << name;
  }
}

TEST_F(SpineSceneTest, DrivingRightForTwoSecondsCoversTenUnitsFiringAtTheBasicCadence) {
  Build();
  Vec2 start = PlayerAt();
  engine->input().InjectStick(0, Vec2(1, 0));
  engine->input().InjectStick(1, Vec2(1, 0));
  // Two seconds at 60 frames each: 10 units at 5 a second, and nine shots, as 120 / 13 rounds
  // down.
  Frame(120);
  EXPECT_NEAR(PlayerAt().x - start.x, 10.0f, 0.3f);
  EXPECT_NEAR(PlayerAt().y, start.y, 0.05f);
  // 0.2 s between shots: the first frame past each interval, every 13th frame.
  EXPECT_EQ(ShotsOf("BasicGun"), 120u / 13u);
}

TEST_F(SpineSceneTest, EachWeaponFiresItsOwnProjectileAtItsOwnCadence) {
  for (const WeaponRecord& w : kWeapons) {
    if (w.gun == Guns::BasicGun) continue;  // the start's weapon: the test above
    const std::string give(w.name);
    SCOPED_TRACE(give);
    TearDown();
    SetUp();
    LaunchOptions::current().give = give;
    Build();
    Frame();  // the turret's first run, then the given weapon
    GunController* guns = player->gunController.Get();
    ASSERT_EQ(guns->currentGun(), w.gun);
    const GunData* data = content::Weapons().Find(w.gun);
    engine->input().InjectStick(1, Vec2(0, 1));
    Frame(60);
    // The first frame past each interval fires: every ceil(interval * 60 + tiny) frames.
    int every = 1;
    while (float(every) / 60.0f <= data->timeBetweenShots + 1e-6f) every++;
    EXPECT_NEAR(double(ShotsOf(give)), 60.0 / every, 1.0);
    EXPECT_GE(ObjectPool::current->CopyCount(data->projectileName), 1u);
  }
}

TEST_F(SpineSceneTest, SustainedFireAllocatesNothingOnceThePoolsHaveGrown) {
  for (const char* give : {"MachineGun", "Laser"}) {
    SCOPED_TRACE(give);
    TearDown();
    SetUp();
    LaunchOptions::current().give = give;
    Build(true);
    engine->input().InjectStick(1, Vec2(1, 0));  // into the sandbox's splitters
    player->gunController->GetTriShot();
    // Ten seconds of warm-up let the pools and other buffers reach their full size, so that growth
    // isn't counted below.
    Frame(600);
    // From here on new shots no longer reach the fixture's trace, so ShotsOf can't be used for the
    // measured frames.
    Trace::SetListener(nullptr, nullptr);  // the test's own record of the trace allocates
    uint64_t before = AllocationCount();
    Frame(300);
    EXPECT_EQ(AllocationCount() - before, 0u);
  }
}

TEST_F(SpineSceneTest, TheLaserLightsTheSandboxSplittersInAChain) {
  LaunchOptions::current().give = "Laser";
  Build(true);
  Frame();
  engine->input().InjectStick(1, Vec2(1, 0));
  // The chain gets a few frames to spread. Four lit splitters with three beams each make the 12
  // expected; more are allowed.
  Frame(4);
  // Three beams from each lit splitter: the first, the one its straight beam reaches and
  // the two that one's side beams reach.
  EXPECT_GE(ObjectPool::current->CopyCount("LaserObject"), 12u);
}

TEST_F(SpineSceneTest, TheCollisionMatrixLetsShotsPassTheirOwnVehicleAndRaysPassPickups) {
  // Called directly because no scene is built here, and it has to run before any layer name is
  // looked up.
  content::SetUpPhysicsLayers();
  auto L = [](std::string_view n) { return PhysicsLayers::IndexOf(n); };
  // The engine has its own constant for this layer, so the game's named layer must land on the
  // same index.
  EXPECT_EQ(L(layers::kIgnoreRaycast), kIgnoreRaycastLayer);
  struct Pair {
    std::string_view a, b;
    bool collides;
  };
  const Pair pairs[] = {
      {layers::kPlayerShot, layers::kPlayer, false}, {layers::kPlayerShot, layers::kPlayerShot, false},
      {layers::kPlayerShot, layers::kPickup, false}, {layers::kPlayerShot, layers::kEnemy, true},
      {layers::kPlayerShot, layers::kWall, true},    {layers::kPlayerShot, layers::kSplitter, true},
      {layers::kEnemyShot, layers::kPlayer, true},   {layers::kEnemyShot, layers::kEnemy, false},
      {layers::kPlayer, layers::kPickup, true},      {layers::kPlayerArea, layers::kWall, true},
      {layers::kEffect, layers::kPlayer, false},     {layers::kEnemy, layers::kHazard, true},
  };
  for (const Pair& p : pairs) EXPECT_EQ(PhysicsLayers::Collides(L(p.a), L(p.b)), p.collides) << p.a << " / " << p.b;
  // In these masks bit n stands for layer n: a clear bit lets the ray pass through that layer, a
  // set one makes it stop there.
  uint32_t laser = LaserRayMask(), beams = SplitterRayMask();
  for (std::string_view passed : {layers::kPickup, layers::kHazard, layers::kEffect, layers::kPlayerArea}) {
    EXPECT_EQ(laser & (1u << L(passed)), 0u) << passed;
    EXPECT_EQ(beams & (1u << L(passed)), 0u) << passed;
  }
  EXPECT_EQ(laser & (1u << L(layers::kPlayer)), 0u);  // the laser starts on the vehicle
  EXPECT_NE(beams & (1u << L(layers::kPlayer)), 0u);  // a splitter's beam stops on it, harmless
  EXPECT_NE(laser & (1u << L(layers::kSplitter)), 0u);
}

TEST_F(SpineSceneTest, TheReportNamesThePlayerAndThePools) {
  Build();
  nlohmann::json r;
  content::FillSpineReport(r);
  // Indexing a missing key yields null, and get then throws, so a field absent from the report
  // fails the test.
  EXPECT_TRUE(r["player"]["alive"].get<bool>());
  EXPECT_EQ(r["player"]["health"].get<int>(), 100);
  // Asks with contains because indexing would add the missing key itself.
  EXPECT_TRUE(r["pools"].contains("ShotHit"));
  EXPECT_TRUE(r["pools"].contains("Impact"));
}

}  // namespace
}  // namespace lf::testing
