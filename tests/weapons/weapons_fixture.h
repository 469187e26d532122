/*
 * Sets up sound and object pools and gives the projectile tests their scenery and shots. A test
 * places objects with Target, Box or Splitter, launches a pooled copy with Fire, runs frames, and
 * then reads the outcome through Damage and Copies. Scenery is built anew for each call, while
 * shots come from the pool and may be copies used before. Names passed to Fire must be in the
 * object pool first, so a fixture that adds its own projectile does so after this SetUp.
 */
#pragma once
// Targets, walls and projectiles in a real physics world, for the projectile tests.
#include <string>

#include "support/damage_counter.h"
#include "support/game_fixture.h"
#include "core/types.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "weapons/laser.h"
#include "weapons/projectiles.h"

namespace lf::testing {

class WeaponsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The layer table is shared beyond one test. Resetting it here and in TearDown keeps names set
    // by one test from changing what the next one's rays and contacts meet.
    PhysicsLayers::Reset();
    clip.samples.assign(480, 0.1f);
    AudioClip* c = &clip;
    auto sound = [c](GameObject& o) {
      o.Add<AudioSource>().clip = c;
      o.Add<SoundObject>();
    };
    MakeSoundPool({Define("Impact", sound), Define("Explosion", sound), Define("Biforcate", sound)});
    MakeObjectPool({Define("ShotHit"), Define("RocketBoom"), Define("LaserHit"), Define("Biforcation"),
                    Define("LaserObject", [](GameObject& o) { o.Add<LineRenderer>(); }),
                    Define("TestBullet", [](GameObject& o) { BuildBullet(o, true); }),
                    Define("TestPenetrator", [](GameObject& o) { BuildPenetrator(o); }),
                    Define("TestLaser", [](GameObject& o) {
                      auto& l = o.Add<LaserShot>();
                      l.line = &o.Add<LineRenderer>();
                    })});
  }
  void TearDown() override {
    GameTest::TearDown();
    PhysicsLayers::Reset();
  }

  static void BuildBullet(GameObject& o, bool tagged) {
    // Splitters act on shots with this tag; without it the same bullet flies straight through
    // them.
    if (tagged) o.SetTag(tags::kPlayerBullet);
    RigidbodyDef def;
    def.bullet = true;
    auto& rb = o.Add<Rigidbody>(def);
    CircleColliderDef c;
    c.radius = 0.15f;
    o.Add<CircleCollider>(c);
    auto& b = o.Add<BulletController>();
    b.moveSpeed = 10;
    b.rb = &rb;
  }
  static void BuildPenetrator(GameObject& o) {
    o.SetTag(tags::kPlayerBullet);
    RigidbodyDef def;
    auto& rb = o.Add<Rigidbody>(def);
    CircleColliderDef c;
    c.radius = 0.2f;
    // A trigger reports what it overlaps without being stopped by it, which lets the shot go on
    // through its targets.
    c.isTrigger = true;
    o.Add<CircleCollider>(c);
    auto& p = o.Add<PenetratorBullet>();
    p.moveSpeed = 10;
    p.damage = 2;
    p.rb = &rb;
  }

  /// A still target with a solid circle (or box) and a damage counter.
  GameObject& Target(Vec2 at, std::string_view tag = tags::kEnemy, float radius = 0.5f) {
    GameObject* o = nullptr;
    scene().Build([&] {
      o = &scene().CreateObject(std::string(tag));
      o->SetTag(tag);
      o->SetLocalPosition(at);
      RigidbodyDef def;
      // A kinematic body is not pushed by what hits it, so a target keeps the position the test's
      // distances rely on.
      def.type = BodyType::Kinematic;
      o->Add<Rigidbody>(def);
      CircleColliderDef c;
      c.radius = radius;
      o->Add<CircleCollider>(c);
      o->Add<DamageCounter>();
    });
    return *o;
  }
  /// A static box, tagged "Wall" by default.
  GameObject& Box(Vec2 at, Vec2 size, std::string_view tag = tags::kWall) {
    GameObject* o = nullptr;
    scene().Build([&] {
      o = &scene().CreateObject(std::string(tag));
      o->SetTag(tag);
      o->SetLocalPosition(at);
      BoxColliderDef b;
      b.size = size;
      o->Add<BoxCollider>(b);
      o->Add<DamageCounter>();
    });
    return *o;
  }
  /// A splitter: tagged "Tower", a trigger area that stays inside one unit.
  GameObject& Splitter(Vec2 at) {
    GameObject* o = nullptr;
    scene().Build([&] {
      o = &scene().CreateObject("Splitter");
      o->SetTag(tags::kTower);
      o->SetLocalPosition(at);
      CircleColliderDef c;
      // Split copies start one unit from the centre. With their radius of at most 0.2 they reach
      // in to 0.8, outside this 0.6, so they do not begin inside the area that made them.
      c.radius = 0.6f;
      c.isTrigger = true;
      o->Add<CircleCollider>(c);
      o->Add<SplitShots>();
    });
    return *o;
  }
  /// Fires a pooled projectile from `at` heading `heading`, as a gun does.
  GameObject* Fire(const char* name, Vec2 at, float heading) {
    GameObject* shot = ObjectPool::current->Instantiate(name);
    // Position and heading are set before the message, because the flight starts from them.
    shot->SetPosition(at);
    shot->SetRotation(heading);
    Send(shot, "EnableBullet", {}, Receiver::Required);
    return shot;
  }
  static int Damage(GameObject& o) {
    DamageCounter* d = o.Get<DamageCounter>();
    // -1 means the object has no counter, as with a splitter, and cannot be mistaken for a target
    // that took no damage.
    return d ? d->total : -1;
  }
  size_t Copies(const char* name) const { return ObjectPool::current->CopyCount(name); }

  // The pooled audio sources hold a pointer to this clip, so it is a member and not a local of
  // SetUp.
  AudioClip clip;
};

}  // namespace lf::testing
