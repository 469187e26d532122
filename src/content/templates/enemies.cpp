#include "content/templates/enemies.h"

#include <string>

#include "arena/layer_template.h"
#include "content/sound/sounds.h"
#include "content/templates/kit.h"
#include "core/enemy_record.h"
#include "core/messages.h"
#include "core/types.h"
#include "effects/animated_tile.h"
#include "effects/shot_look.h"
#include "effects/small_effects.h"
#include "enemies/enemy_bullet.h"
#include "enemies/enemy_fodder.h"
#include "enemies/shotgunner.h"
#include "enemies/spawners.h"
#include "enemies/turrets.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "weapons/gun_controller.h"

namespace lf::content {

namespace {

// The point a shooter's bullets leave from and the flash that blinks there.
void AddMuzzle(GameObject& shooter, Vec2 at) {
  GameObject& fp = shooter.scene().CreateObject("FirePoint", &shooter);
  fp.SetLocalPosition(at);
  GameObject& flash = shooter.scene().CreateObject("MuzzleFlash", &shooter);
  flash.SetLocalPosition(at);
  AddSprite(flash, "MuzzleFlash", sorting::kEffects, 0, true);
  flash.Add<MuzzleFlashController>();
}

// ---- Fodder ----------------------------------------------------------------------------

void BuildFodder(GameObject& o) {
  o.SetTag(tags::kEnemy);
  o.SetLayer(LayerIndex(layers::kEnemy));
  RigidbodyDef body;
  body.linearDamping = 0;
  o.Add<Rigidbody>(body);
  CircleColliderDef shape;
  shape.radius = 0.3f;
  o.Add<CircleCollider>(shape);
  AddSprite(o, "Fodder", sorting::kActors, 0);
  o.Add<AnimatedTile>().framesPerSecond = 8;
  o.Add<EnemyFodderController>();
}

// ---- Shots and blasts -------------------------------------------------------------------

Rigidbody& ShotBody(GameObject& o, float radius) {
  o.SetLayer(LayerIndex(layers::kEnemyShot));
  RigidbodyDef def;
  def.bullet = true;  // small and quick: swept so it never skips a thin wall
  def.mass = 0.05f;   // nudges what it hits without shoving it
  Rigidbody& rb = o.Add<Rigidbody>(def);
  CircleColliderDef c;
  c.radius = radius;
  o.Add<CircleCollider>(c);
  return rb;
}

void BuildEnemyBullet(GameObject& o) {
  Rigidbody& rb = ShotBody(o, 0.14f);
  SpriteRenderer& sr = AddSprite(o, "EnemyBullet", sorting::kShots, 0, true);
  sr.size = Vec2(0.42f, 0.42f);
  EnemyBullet& b = o.Add<EnemyBullet>();
  ShotLook& look = o.Add<ShotLook>();
  look.sr = &sr;
  look.standard = sr.sprite;
  look.colourSafe = SpriteLibrary::Get("EnemyBulletSafe");
  b.moveSpeed = 8;  // slow enough to read and sidestep at arm's length
  b.rb = &rb;
}

void BuildFireball(GameObject& o) {
  Rigidbody& rb = ShotBody(o, 0.22f);
  SpriteRenderer& sr = AddSprite(o, "Fireball", sorting::kShots, 1, true);
  sr.size = Vec2(0.7f, 0.7f);
  o.Add<AnimatedTile>().framesPerSecond = 12;
  FireballBullet& f = o.Add<FireballBullet>();
  f.moveSpeed = 6;
  f.lifeTime = 2.5f;
  f.rb = &rb;
  f.sr = &sr;
}

// The explosion's frames play once from the start at every enable.
const AnimatorController& ExplosionGraph() {
  static const AnimatorController graph = [] {
    AnimatorController g;
    g.AddState("Burst", AnimationClip::FromSheet("Burst", SpriteLibrary::Get("SmallExplosion"), 20, false));
    return g;
  }();
  return graph;
}

void BuildSmallExplosion(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  AddSprite(o, "SmallExplosion", sorting::kEffects, 2, true).size = Vec2(1.4f, 1.4f);
  o.Add<Animator>().controller = &ExplosionGraph();
  o.Add<DisableAfterTime>().timeToDisable = 0.3f;
  AudioSource& boom = o.Add<AudioSource>();
  boom.clip = sound::Find("Explosion");
  boom.volume = 0.7f;
  boom.playOnAwake = true;
  GameObject& sparks = o.scene().CreateObject("Sparks", &o);
  ParticleSystem& ps = sparks.Add<ParticleSystem>();
  ps.sprite = SpriteLibrary::Get("Fireball");
  ps.additive = true;
  ps.looping = false;
  ps.duration = 0.3f;
  ps.emissionRate = 0;
  ps.bursts = {{0, 14}};
  ps.shape = EmitterShape::Circle;
  ps.radius = 0.2f;
  ps.startLifetimeMin = 0.2f;
  ps.startLifetimeMax = 0.4f;
  ps.startSpeedMin = 2;
  ps.startSpeedMax = 5;
  ps.startSizeMin = 0.15f;
  ps.startSizeMax = 0.3f;
  ps.endSizeScale = 0.3f;
  ps.startColor = Color(1, 0.85f, 0.4f, 1);
  ps.endColor = Color(1, 0.3f, 0.1f, 0);
  ps.drag = 3;
  ps.maxParticles = 16;
  ps.SetSortingLayer(sorting::kEffects);
}

// ---- Shotgunner -------------------------------------------------------------------------

// Walk on frame 0; "cock" racks the pump (frame 1) and calls Cock() once it is back;
// "shoot" shows the blast (frame 2), calling Shoot() at its start; both flags down walk again.
const AnimatorController& ShotgunnerGraph() {
  static const AnimatorController graph = [] {
    const Sprite* sheet = SpriteLibrary::Get("Shotgunner");
    AnimatorController g;
    g.AddBool("cock");
    g.AddBool("shoot");
    g.AddState("Walk", AnimationClip::FromFrames("Walk", sheet, {0}, 1));
    AnimationClip cock = AnimationClip::FromFrames("Cocking", sheet, {1}, 2, false);
    cock.AddEvent(0.45f, std::string(msg::kCock.name));
    g.AddState("Cocking", std::move(cock));
    AnimationClip fire = AnimationClip::FromFrames("Firing", sheet, {2}, 4, false);
    fire.AddEvent(0.02f, std::string(msg::kShoot.name));
    g.AddState("Firing", std::move(fire));
    g.AddTransition("Walk", "Cocking").WhenBool("cock", true);
    g.AddTransition("Cocking", "Firing").WhenBool("shoot", true);
    g.AddTransition("Cocking", "Walk").WhenBool("cock", false).WhenBool("shoot", false);
    g.AddTransition("Firing", "Walk").WhenBool("shoot", false).AfterExitTime(1);
    return g;
  }();
  return graph;
}

void BuildShotgunner(GameObject& o) {
  o.SetTag(tags::kEnemy);
  o.SetLayer(LayerIndex(layers::kEnemy));
  o.Add<Rigidbody>(RigidbodyDef{});
  CircleColliderDef shape;
  shape.radius = 0.4f;
  o.Add<CircleCollider>(shape);
  AddSprite(o, "Shotgunner", sorting::kActors, 1).size = Vec2(1.2f, 1.2f);
  o.Add<Animator>().controller = &ShotgunnerGraph();
  o.Add<DoomGuyController>();
  // The barrel is in its right hand.
  AddMuzzle(o, Vec2(0.17f, -0.6f));
}

// ---- Turrets ----------------------------------------------------------------------------

// A placed turret: the layer's item sits on its cell's corner, the turret itself in the
// cell's centre, on the enemies' layer (shots hit it, walkers bump into it).
GameObject& TurretBody(GameObject& root, const char* name, float radius) {
  GameObject& t = root.scene().CreateObject(name, &root);
  t.SetLocalPosition(Vec2(0.5f, 0.5f));
  t.SetTag(tags::kTurret);
  t.SetLayer(LayerIndex(layers::kEnemy));
  CircleColliderDef c;
  c.radius = radius;
  t.Add<CircleCollider>(c);
  return t;
}

void BuildDemonTurret(GameObject& root) {
  GameObject& t = TurretBody(root, "DemonTurret", 0.45f);
  AddSprite(t, "DemonTurret", sorting::kActors, 2).size = Vec2(1.1f, 1.1f);
  t.Add<DemonTurretController>();
  AddMuzzle(t, Vec2(0, -0.6f));
}

void BuildFlameSpinner(GameObject& root) {
  GameObject& t = TurretBody(root, "FlameSpinner", 0.6f);
  AddSprite(t, "FlameSpinner", sorting::kActors, 2).size = Vec2(1.7f, 1.7f);
  t.Add<FlameSpinnerController>();
  // Three heads round the rim, each leaning towards the player within 40 degrees either
  // side of its own spoke, with a flame thrower in its mouth: the spinner sweeps a ring
  // of fire, and the heads bend it towards the player where they can.
  static const char* const kHeads[] = {"HeadA", "HeadB", "HeadC"};
  for (int i = 0; i < 3; i++) {
    const float spoke = 120.0f * float(i);
    GameObject& head = t.scene().CreateObject(kHeads[i], &t);
    const Vec2 out = Vec2(0, -0.7f).Rotated(spoke);
    head.SetLocalPosition(out);
    head.SetLocalRotation(spoke);
    AddSprite(head, "TurretHead", sorting::kActors, 3).size = Vec2(0.8f, 0.8f);
    RotateTowardsPlayer& aim = head.Add<RotateTowardsPlayer>();
    aim.minDegrees = spoke - 40;
    aim.maxDegrees = spoke + 40;
    GameObject& mouth = t.scene().CreateObject("Mouth", &head);
    mouth.SetLocalPosition(Vec2(0, -0.4f));
    AddFlameThrower(mouth, "Flame", 2.3f);
  }
}

ParticleSystem& FlameParticles(GameObject& o, float range, int perSecond, float size) {
  ParticleSystem& ps = o.Add<ParticleSystem>();
  ps.sprite = SpriteLibrary::Get("Fireball");
  ps.additive = true;
  ps.shape = EmitterShape::Cone;
  ps.coneAngle = 9;
  ps.radius = 0.05f;
  ps.emissionRate = float(perSecond);
  ps.startSpeedMin = 5.5f;
  ps.startSpeedMax = 6.5f;
  ps.startLifetimeMin = ps.startLifetimeMax = range / 6.0f;
  ps.startSizeMin = size * 0.8f;
  ps.startSizeMax = size;
  ps.endSizeScale = 2.2f;
  ps.startRotationMin = 0;
  ps.startRotationMax = 360;
  ps.startColor = Color(1, 0.9f, 0.55f, 0.95f);
  ps.endColor = Color(0.9f, 0.15f, 0.05f, 0);
  ps.maxParticles = int(perSecond * ps.startLifetimeMax) + 4;
  ps.SetSortingLayer(sorting::kShots);
  return ps;
}

// ---- Spawners ---------------------------------------------------------------------------

GameObject& SpawnerBody(GameObject& root) {
  GameObject& art = root.scene().CreateObject("SpawnerArt", &root);
  art.SetLocalPosition(Vec2(0.5f, 0.5f));
  AddSprite(art, "Spawner", sorting::kGround, 5).size = Vec2(1.4f, 1.4f);
  art.Add<AnimatedTile>().framesPerSecond = 8;
  GameObject& point = root.scene().CreateObject("SpawnPoint", &root);
  point.SetLocalPosition(Vec2(0.5f, 0.5f));
  return root;
}

void BuildSpawner(GameObject& root) {
  SpawnerBody(root);
  root.Add<SpawnerController>();
}

void BuildOneTimeSpawner(GameObject& root) {
  SpawnerBody(root);
  root.Add<OneTimeSpawner>();
}

const Template* NamedTemplate(const LayerItem& item) {
  const LayerParam* p = item.Param("template");
  return p ? Templates::Find(p->text) : nullptr;
}

// ---- The records ------------------------------------------------------------------------

constexpr LayerParamRule kFlameSpinnerParams[] = {{"speed", LayerParamType::Number, -720, 720, false}};

void ApplyFlameSpinner(GameObject& root, const LayerItem& item) {
  if (FlameSpinnerController* s = root.GetInChildren<FlameSpinnerController>())
    if (const LayerParam* p = item.Param("speed")) s->rotationSpeed = float(p->number);
}

constexpr EnemyRecord kRecords[] = {
    // A pickup chance, a multiplier step and the points; a splat either way.
    {.kind = "EnemyFodder",
     .component = &EnemyFodderController::StaticType,
     .build = BuildFodder,
     .words = "a crawler",
     .pay = {.points = 100, .stepsMultiplier = true, .pickupChances = 1, .leaves = "Splatter"},
     .placed = true,
     .symbol = 'e',
     .meaning = "fodder enemy",
     .pool = {.pooled = true, .prefill = 40}},
    // Two pickup chances, a multiplier step and the points; a splat either way. A cone of
    // five heavy bullets every 5 s: the autopilot keeps its distance and shoots it first.
    {.kind = "DoomGuy",
     .component = &DoomGuyController::StaticType,
     .build = BuildShotgunner,
     .words = "a shotgunner's blast",
     .pay = {.points = 1000, .stepsMultiplier = true, .pickupChances = 2, .leaves = "Splatter"},
     .placed = true,
     .symbol = 'g',
     .meaning = "shotgunner",
     .pool = {.pooled = true, .prefill = 12},
     .pilot = {.danger = 14, .comfort = 5, .reward = 1000}},
    // A placed turret's end: what it leaves, a multiplier step and its points, then gone
    // for good.
    {.kind = "DemonTurret",
     .component = &DemonTurretController::StaticType,
     .build = BuildDemonTurret,
     .words = "a demon turret",
     .pay = {.points = 500, .stepsMultiplier = true, .leaves = "Splatter", .order = KillOrder::LeavePayTrace},
     .placed = true,
     .symbol = 'T',
     .meaning = "demon turret",
     .pilot = {.danger = 12, .comfort = 3, .reward = 300}},
    {.kind = "FlameSpinner",
     .component = &FlameSpinnerController::StaticType,
     .build = BuildFlameSpinner,
     .words = "a flame spinner",
     .pay = {.points = 500, .stepsMultiplier = true, .leaves = "SmallExplosion", .order = KillOrder::LeavePayTrace},
     .placed = true,
     .symbol = 'F',
     .meaning = "flame spinner",
     .params = kFlameSpinnerParams,
     .apply = ApplyFlameSpinner,
     .pilot = {.danger = 12, .comfort = 3, .reward = 300}},
};

}  // namespace

FlameTurret& AddFlameThrower(GameObject& parent, const char* name, float range, bool startFiringImmediately) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.SetLayer(LayerIndex(layers::kEffect));
  // The burning stream: few particles, each spent on the first thing it touches, so that
  // standing in one flame costs about 5 × 6 health a second.
  ParticleSystem& burn = FlameParticles(o, range, 6, 0.35f);
  burn.collidesWithWorld = true;
  burn.collisionMask = PhysicsLayers::Mask({layers::kPlayer, layers::kWall});
  burn.collisionRadius = 0.2f;
  burn.killOnCollision = true;
  burn.hitsOwnCarriers = false;
  // The look of it: a denser fire around the stream that touches nothing.
  GameObject& glow = parent.scene().CreateObject("FlameGlow", &o);
  FlameParticles(glow, range, 40, 0.3f).startColor = Color(1, 0.6f, 0.2f, 0.7f);
  FlameTurret& f = o.Add<FlameTurret>();
  f.startFiringImmediately = startFiringImmediately;
  return f;
}

void RegisterEnemyTemplates() {
  for (const EnemyRecord& r : kRecords) RegisterKind(r);
  Templates::Register("EnemyBullet", BuildEnemyBullet);
  Templates::Register("Fireball", BuildFireball);
  Templates::Register("SmallExplosion", BuildSmallExplosion);
  Templates::Register("Spawner", BuildSpawner);
  Templates::Register("OneTimeSpawner", BuildOneTimeSpawner);

  // Layer-file parameters: "template", "interval", "count" of a wave spawner, "template"
  // of a one-time spawner.
  SetLayerItemApply("Spawner", [](GameObject& root, const LayerItem& item) {
    SpawnerController* s = root.Get<SpawnerController>();
    if (!s) return;
    s->objectToSpawn = NamedTemplate(item);
    if (const LayerParam* p = item.Param("interval")) s->timeBetweenWaves = float(p->number);
    if (const LayerParam* p = item.Param("count")) s->amountToSpawnPerWave = int32_t(p->number);
  });
  SetLayerItemApply("OneTimeSpawner", [](GameObject& root, const LayerItem& item) {
    if (OneTimeSpawner* s = root.Get<OneTimeSpawner>()) s->objectToSpawn = NamedTemplate(item);
  });
}

std::span<const EnemyRecord> EnemyKindRecords() { return kRecords; }

}  // namespace lf::content
