#pragma once
// The game's physics layers, the enemy templates as the game registers them, and the
// scene services the shooters and spawners reach: pools with the effects and sounds they
// ask for (sounds show in the trace), the score, the dropper and a standing "player".
#include "support/damage_counter.h"
#include "support/test_sounds.h"
#include <string>
#include <string_view>

#include "support/loop_fixture.h"
#include "content/layer_setup.h"
#include "content/assets.h"
#include "content/scenes/main.h"
#include "content/templates/enemies.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/physics_layers.h"
#include "engine/ui/ui.h"
#include "pickups/pickup.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"
#include "score/score_controller.h"

namespace lf::testing {

class EnemiesFixture : public LoopFixture {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(content::LoadArt(error)) << error;
    LoopFixture::SetUp();
    content::SetUpPhysicsLayers();
    content::RegisterEnemyTemplates();

    for (const char* name : {"ShotHit", "Pickup_ArmorSmall"})
      extraTemplates.push_back({name, [](GameObject& o) { o.Add<Pickup>(); }});
    for (const Template& t : extraTemplates) pool->objectPrefabs.push_back(&t);
    for (const char* name : {"EnemyBullet", "SmallExplosion", "Fireball", "DoomGuy"})
      pool->objectPrefabs.push_back(Templates::Find(name));
    pool->OnCreate();

    for (const char* name : {"Impact", "Reload", "Shotgun", "TurretShoot", "SpawnLarge"})
      soundTemplates.push_back(SilentSound(name));
    sounds->objectPrefabs.clear();
    for (const Template& t : soundTemplates) sounds->objectPrefabs.push_back(&t);
    sounds->OnCreate();

    GameObject& hud = scene().CreateObject("Score");
    hud.Add<UIText>();
    score = &hud.Add<ScoreController>();
    dropper = &scene().CreateObject("PickupDropper").Add<PickupDropper>();
    dropper->pickups.push_back(&extraTemplates[1]);

    GameObject& vehicle = scene().CreateObject("Player");
    vehicle.SetTag("Player");
    vehicle.SetPosition(Vec2(0, -8));
    player = &vehicle.Add<PlayerController>();
    player->SetEnabled(false);  // stands still; only its position is read
  }
  void TearDown() override {
    LoopFixture::TearDown();
    PhysicsLayers::Reset();
  }

  /// Number of "sound" events of that name so far.
  size_t Sounds(std::string_view name) const {
    size_t n = 0;
    for (const std::string& l : Events("sound"))
      if (l.find("\"name\":\"" + std::string(name) + "\"") != std::string::npos) n++;
    return n;
  }
  void MovePlayer(Vec2 to) { player->gameObject().SetPosition(to); }

  std::vector<Template> extraTemplates;
  ScoreController* score = nullptr;
  PickupDropper* dropper = nullptr;
  PlayerController* player = nullptr;
};

}  // namespace lf::testing
