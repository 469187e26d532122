/*
 * Reads the weapon table from weapons.toml and turns it into object templates: one per projectile,
 * plus a fixed set of hit effects built in code. RegisterWeaponTemplates asks Weapons() for the
 * table, which loads the file on first use, and stores a builder with each projectile's data. When
 * a copy is wanted, that builder runs BuildProjectile, which picks the components by the
 * projectile's kind. The table and its loaded flag are shared by the whole file. Builders look
 * sprites up as they run, so the art has to be loaded before objects are built.
 */
#include "content/templates/weapons.h"

#include "content/templates/kit.h"
#include "content/sound/sounds.h"
#include "core/sound_pool.h"
#include "enemies/enemy_bullet.h"
#include "core/types.h"
#include "effects/small_effects.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "weapons/laser.h"
#include "weapons/projectiles.h"

namespace lf::content {

namespace {

WeaponData g_weapons;
// Set only after a complete read and parse, so a failed load is tried again by the next caller.
bool g_weaponsLoaded = false;

void DisableAfter(GameObject& o, float seconds) { o.Add<DisableAfterTime>().timeToDisable = seconds; }

// ---- Projectiles ------------------------------------------------------------------------

Rigidbody& ShotBody(GameObject& o, float radius, bool trigger) {
  // The common body of the bullet, fireball, penetrator and rocket. The laser does without it: it
  // has no collider and is drawn as a line.
  o.SetTag(tags::kPlayerBullet);
  o.SetLayer(LayerIndex(layers::kPlayerShot));
  RigidbodyDef def;
  def.bullet = true;  // small and fast: swept against everything it could pass
  def.mass = 0.05f;   // nudges what it hits without shoving it across the arena
  Rigidbody& rb = o.Add<Rigidbody>(def);
  CircleColliderDef c;
  c.radius = radius;
  // A trigger reports overlaps without a collision response, which is how the penetrator passes
  // through what it hits; the other callers ask for a solid shape.
  c.isTrigger = trigger;
  o.Add<CircleCollider>(c);
  return rb;
}

// Each case adds the behaviour for one kind. Those that break go on to the shared sprite step at
// the end; the fireball and the laser return early because they set up their own drawing, and
// falling through could give them a second sprite.
void BuildProjectile(GameObject& o, const ProjectileData& p) {
  switch (p.kind) {
    case ProjectileData::Kind::Bullet: {
      Rigidbody& rb = ShotBody(o, p.radius, false);
      auto& b = o.Add<BulletController>();
      b.moveSpeed = p.moveSpeed;
      b.useLifeTime = p.useLifeTime;
      b.lifeTime = p.lifeTime;
      b.rb = &rb;
      break;
    }
    case ProjectileData::Kind::Fireball: {
      // The flamer's flames: fireballs that spare the vehicle and the splitters and fade
      // out as they burn down.
      Rigidbody& rb = ShotBody(o, p.radius, false);
      auto& f = o.Add<FireballBullet>();
      f.moveSpeed = p.moveSpeed;
      f.lifeTime = p.lifeTime;
      f.rb = &rb;
      // The sprite is added here and not by the shared step because the controller needs a pointer
      // to it.
      SpriteRenderer& sr = AddSprite(o, p.sprite, sorting::kShots, 0, true);
      if (p.spriteSize > 0) sr.size = Vec2(p.spriteSize, p.spriteSize);
      f.sr = &sr;
      return;
    }
    case ProjectileData::Kind::Penetrator: {
      Rigidbody& rb = ShotBody(o, p.radius, true);
      auto& b = o.Add<PenetratorBullet>();
      b.moveSpeed = p.moveSpeed;
      b.damage = p.damage;
      b.rb = &rb;
      break;
    }
    case ProjectileData::Kind::Rocket: {
      Rigidbody& rb = ShotBody(o, p.radius, false);
      auto& r = o.Add<Rocket>();
      r.moveSpeed = p.moveSpeed;
      r.damage = p.damage;
      r.explosionRadius = p.explosionRadius;
      r.rb = &rb;
      // A short smoke trail behind it.
      GameObject& trail = o.scene().CreateObject("RocketTrail", &o);
      // Half a turn relative to the rocket, so the smoke cone points backwards; as a child, the
      // trail follows the rocket's own rotation.
      trail.SetLocalRotation(180);
      auto& ps = trail.Add<ParticleSystem>();
      ps.sprite = SpriteLibrary::Get("Smoke");
      ps.emissionRate = 40;
      ps.startLifetimeMin = 0.2f;
      ps.startLifetimeMax = 0.35f;
      ps.startSpeedMin = 0.5f;
      ps.startSpeedMax = 1.5f;
      ps.startSizeMin = 0.2f;
      ps.startSizeMax = 0.35f;
      ps.endSizeScale = 2;
      ps.startColor = Color(1, 1, 1, 0.7f);
      ps.endColor = Color(1, 1, 1, 0);
      ps.coneAngle = 15;
      // Room to spare: 40 puffs a second living at most 0.35 s makes about 14 alive at once.
      ps.maxParticles = 24;
      ps.SetSortingLayer(sorting::kShots);
      break;
    }
    case ProjectileData::Kind::Laser: {
      // Replaces the shot layer and tag of the other kinds, since the beam has no body that could
      // touch anything.
      o.SetLayer(LayerIndex(layers::kEffect));
      auto& l = o.Add<LaserShot>();
      auto& line = o.Add<LineRenderer>();
      line.sprite = SpriteLibrary::Get("LaserBeam");
      line.width = p.width;
      line.additive = true;
      line.SetSortingLayer(sorting::kShots);
      l.line = &line;
      return;
    }
  }
  // An empty sprite name leaves the projectile without a sprite, and a size of 0 keeps the size
  // that AddSprite gave it.
  if (!p.sprite.empty()) {
    SpriteRenderer& sr = AddSprite(o, p.sprite, sorting::kShots, 0, true);
    if (p.spriteSize > 0) sr.size = Vec2(p.spriteSize, p.spriteSize);
  }
}

// ---- Effects ----------------------------------------------------------------------------

void BuildShotHit(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  AddSprite(o, "ShotHit", sorting::kEffects, 0, true);
  DisableAfter(o, 0.12f);
}

void BuildRocketBoom(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  auto& sr = AddSprite(o, "RocketBoom", sorting::kEffects, 1, true);
  sr.size = Vec2(3, 3);
  // Matches the longest spark lifetime below, so the sparks of the opening burst can burn out
  // before the object is switched off. Raise both together.
  DisableAfter(o, 0.45f);
  GameObject& sparks = o.scene().CreateObject("Sparks", &o);
  auto& ps = sparks.Add<ParticleSystem>();
  ps.sprite = SpriteLibrary::Get("Smoke");
  ps.looping = false;
  ps.duration = 0.3f;
  // No steady stream: all 24 sparks come from the single burst at time 0, within the cap of 32.
  ps.emissionRate = 0;
  ps.bursts = {{0, 24}};
  ps.shape = EmitterShape::Circle;
  ps.radius = 0.5f;
  ps.startLifetimeMin = 0.25f;
  ps.startLifetimeMax = 0.45f;
  ps.startSpeedMin = 2;
  ps.startSpeedMax = 6;
  ps.startColor = Color(1, 0.8f, 0.4f, 1);
  ps.endColor = Color(0.4f, 0.4f, 0.4f, 0);
  ps.drag = 3;
  ps.maxParticles = 32;
  ps.SetSortingLayer(sorting::kEffects);
}

void BuildLaserHit(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  AddSprite(o, "LaserHit", sorting::kEffects, 2, true);
  DisableAfter(o, 0);  // one frame: the beam that made it is redrawn every frame it shines
}

// Sets only the look of the beam; its end points are not set here.
void BuildLaserObject(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  auto& line = o.Add<LineRenderer>();
  line.sprite = SpriteLibrary::Get("LaserBeam");
  line.width = 0.15f;
  line.additive = true;
  line.SetSortingLayer(sorting::kShots);
  DisableAfter(o, 0);
}

void BuildBiforcation(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  AddSprite(o, "Biforcation", sorting::kEffects, 1, true);
  DisableAfter(o, 0.25f);
}

}  // namespace

// Either step can fail and fill in the error. The table is replaced only after a successful parse,
// so a failure leaves it as it was.
bool LoadWeaponData(std::string& error) {
  if (g_weaponsLoaded) return true;
  std::optional<std::string> text = Files::ReadData("weapons.toml", &error);
  if (!text) return false;
  std::optional<WeaponData> data = ParseWeaponData(*text, "weapons.toml", error);
  if (!data) return false;
  g_weapons = std::move(*data);
  g_weaponsLoaded = true;
  return true;
}

// After a failed load this logs the error and still returns the table, so callers get a valid
// reference to the unfilled data.
const WeaponData& Weapons() {
  if (!g_weaponsLoaded) {
    std::string error;
    if (!LoadWeaponData(error)) LF_ERROR("%s", error.c_str());
  }
  // Sprites and clips are looked up once the art is loaded.
  for (GunData& g : g_weapons.guns) {
    // Repeated on every call, so pointers looked up before the art was ready are renewed by a
    // later call.
    g.normalSprite = SpriteLibrary::Get(g.normalSpriteName);
    g.upgradedSprite = SpriteLibrary::Get(g.upgradedSpriteName);
    g.specialSound = g.specialSoundName.empty() ? nullptr : sound::Find(g.specialSoundName);
  }
  return g_weapons;
}

namespace {
// A projectile template's builder keeps its own copy of the data it was made from.
struct ProjectileBuild {
  // A copy, so the template does not depend on the shared table and can be compared with newly
  // read data.
  ProjectileData data;
  void operator()(GameObject& o) const { BuildProjectile(o, data); }
};
}  // namespace

void RegisterWeaponTemplates() {
  const WeaponData& w = Weapons();
  for (const ProjectileData& p : w.projectiles) {
    // Registered again only when the data changed: a restart keeps the templates it has.
    if (const Template* t = Templates::Find(p.name))
      if (const auto* build = t->build.target<ProjectileBuild>(); build && build->data == p) continue;
    // Reached for a new name, for changed data, and for a template whose builder is of another
    // type, where target() gives null.
    Templates::Register(p.name, ProjectileBuild{p});
  }
  Templates::Register("ShotHit", BuildShotHit);
  Templates::Register("RocketBoom", BuildRocketBoom);
  Templates::Register("LaserHit", BuildLaserHit);
  Templates::Register("LaserObject", BuildLaserObject);
  Templates::Register("Biforcation", BuildBiforcation);
}

}  // namespace lf::content
