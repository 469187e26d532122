#pragma once
// The swarming creatures as the game builds them: the game's physics layers, the swarm,
// flock and Gnasty templates, and the services they reach (pools holding their members
// and splats, the score, the dropper and a standing "player").
#include "support/damage_counter.h"
#include "support/test_sounds.h"
#include <string>
#include <string_view>
#include <vector>

#include "support/loop_fixture.h"
#include "content/layer_setup.h"
#include "content/assets.h"
#include "content/scenes/main.h"
#include "content/templates/swarms.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/physics_layers.h"
#include "engine/ui/ui.h"
#include "pickups/pickup.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"
#include "score/score_controller.h"

namespace lf::testing {

class SwarmsFixture : public LoopFixture {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(content::LoadArt(error)) << error;
    LoopFixture::SetUp();
    content::SetUpPhysicsLayers();
    content::RegisterSwarmTemplates();

    pickupTemplate = {"Pickup_ArmorSmall", [](GameObject& o) { o.Add<Pickup>(); }};
    for (const char* name : {"Mouther", "Swarm", "FlockMember", "BoidFlock"})
      pool->objectPrefabs.push_back(Templates::Find(name));
    pool->OnCreate();

    for (const char* name : {"MoutherBite", "GnastyVomit", "BossDeath2"}) soundTemplates.push_back(SilentSound(name));
    sounds->objectPrefabs.clear();
    for (const Template& t : soundTemplates) sounds->objectPrefabs.push_back(&t);
    sounds->OnCreate();

    GameObject& hud = scene().CreateObject("Score");
    hud.Add<UIText>();
    score = &hud.Add<ScoreController>();
    dropper = &scene().CreateObject("PickupDropper").Add<PickupDropper>();
    dropper->pickups.push_back(&pickupTemplate);

    GameObject& vehicle = scene().CreateObject("Player");
    vehicle.SetTag("Player");
    vehicle.SetPosition(Vec2(0, -8));
    player = &vehicle.Add<PlayerController>();
    player->SetEnabled(false);  // stands still; only its position is read
    playerHits = &vehicle.Add<DamageCounter>();
    Frame();  // the score registers at its first run
  }
  void TearDown() override {
    LoopFixture::TearDown();
    PhysicsLayers::Reset();
  }

  /// Hands `o` a solid contact with `other`, as the physics reports it.
  template <class T>
  static void Touch(T& c, GameObject& other) {
    Collision contact;
    contact.other = &other;
    c.OnCollisionEnter(contact);
  }
  /// A thing tagged `tag` that counts the damage it takes.
  DamageCounter& Target(const char* tag) {
    GameObject& o = scene().CreateObject(tag);
    o.SetTag(tag);
    return o.Add<DamageCounter>();
  }
  /// What `steps` multiplier steps paying `points` each add up to, from a multiplier of 1.
  static int PaidFor(int steps, int points) {
    float mult = 1;
    int total = 0;
    for (int i = 0; i < steps; i++) {
      mult += 0.1f;
      total += ScoreController::ScaledPoints(points, mult);
    }
    return total;
  }
  size_t Pickups() { return ActiveCopies("Pickup_ArmorSmall"); }

  Template pickupTemplate;
  ScoreController* score = nullptr;
  PickupDropper* dropper = nullptr;
  PlayerController* player = nullptr;
  DamageCounter* playerHits = nullptr;
};

}  // namespace lf::testing
