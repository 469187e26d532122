#include "content/templates/pickups.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "content/sound/sounds.h"
#include "content/templates/effects.h"
#include "content/templates/kit.h"
#include "core/types.h"
#include "effects/animated_tile.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "pickups/grinder.h"
#include "pickups/pickup.h"
#include "pickups/pickup_dropper.h"
#include "pickups/shield.h"

namespace lf::content {

namespace {

// ---- Pickups ----------------------------------------------------------------------------

// One record per pickup kind: how long its power-up lasts and how often the dropper gives
// it. The list is the dropper's, in its order.
struct PickupKind {
  PickupType type;
  float timeToRemainActive;  // seconds the power-up lasts (timed kinds only)
  int dropWeight;            // times the dropper's list holds it
};

// Weapons last long enough to feel, the grinder short because it makes the vehicle
// almost untouchable. Small heals and armour drop often, the grinder and the large packs
// rarely.
constexpr PickupKind kPickupKinds[] = {
    {PickupType::HealthSmall, 12, 4}, {PickupType::HealthMedium, 12, 2}, {PickupType::HealthLarge, 12, 1},
    {PickupType::ArmorSmall, 12, 4},  {PickupType::ArmorMedium, 12, 2},  {PickupType::ArmorLarge, 12, 1},
    {PickupType::Grinder, 8, 1},      {PickupType::Triforcater, 15, 2},  {PickupType::Laser, 10, 2},
    {PickupType::MachineGun, 14, 3},  {PickupType::Penetrator, 12, 2},   {PickupType::RocketLauncher, 10, 2},
    {PickupType::Flamer, 12, 2},      {PickupType::Shield, 10, 2},
};
static_assert(std::size(kPickupKinds) == kPickupTypeCount, "one record per pickup kind");

void BuildPickup(GameObject& o, const PickupKind& kind) {
  // Where the scene has no such layer, LayerIndex gives 0 and the pickup lands on the default
  // layer.
  o.SetLayer(LayerIndex(layers::kPickup));
  Pickup& p = o.Add<Pickup>();
  p.type = kind.type;
  // A kind is a gun exactly when GunOfPickup yields one for it, so the table needs no flag that
  // could disagree.
  p.isGun = GunOfPickup(kind.type).has_value();
  p.timeToRemainActive = kind.timeToRemainActive;
  // The sprite's name in a buffer of its own: a pickup dropped in play allocates nothing.
  char sprite[48];
  // The type name is passed with its length, so it need not end in a null. "Pickup_" takes 7 of
  // the 48 bytes and the terminator 1, which leaves 40 for the type name; a longer one would be
  // cut short and name a different sprite.
  std::snprintf(sprite, sizeof sprite, "Pickup_%.*s", int(PickupTypeName(kind.type).size()),
                PickupTypeName(kind.type).data());
  p.sprite = &AddSprite(o, sprite, sorting::kActors, 5);
  GameObject& shadow = o.scene().CreateObject("Shadow", &o);
  // The shadow is a child so that it can have its own offset and lie in the ground layer, while
  // the pickup is drawn among the actors.
  shadow.SetLocalPosition(Vec2(0.06f, -0.18f));
  p.dropShadow = &AddSprite(shadow, "PickupShadow", sorting::kGround, 10);
  CircleColliderDef area;
  area.radius = 0.45f;
  area.isTrigger = true;
  o.Add<CircleCollider>(area);
}

// ---- The vehicle's grinder and shield ---------------------------------------------------

ParticleSystem& AddSmoke(GameObject& o) {
  ParticleSystem& p = o.Add<ParticleSystem>();
  p.playOnAwake = false;
  p.looping = true;
  p.emissionRate = 14;
  p.shape = EmitterShape::Cone;
  p.coneAngle = 35;
  p.startLifetimeMin = 0.4f;
  p.startLifetimeMax = 0.8f;
  p.startSpeedMin = 0.8f;
  p.startSpeedMax = 1.8f;
  p.startSizeMin = 0.25f;
  p.startSizeMax = 0.4f;
  p.endSizeScale = 2.0f;
  p.startColor = Color(0.6f, 0.62f, 0.66f, 0.7f);
  p.endColor = Color(0.35f, 0.36f, 0.4f, 0);
  // At 14 particles a second living at most 0.8 seconds, about 11 are alive at once, so the cap
  // does not thin steady smoke. Raise it along with the rate or lifetime.
  p.maxParticles = 24;
  p.sprite = SpriteLibrary::Get("Smoke");
  p.SetSortingLayer(sorting::kEffects);
  return p;
}

void BuildGrinder(GameObject& o) {
  // Sits at the front of the vehicle's body (its local downward axis).
  o.SetLayer(LayerIndex(layers::kPlayerArea));
  o.SetLocalPosition(Vec2(0, -0.55f));
  GrinderController& g = o.Add<GrinderController>();
  CircleColliderDef area;
  area.radius = 0.75f;
  area.isTrigger = true;
  o.Add<CircleCollider>(area);
  g.sr = &AddSprite(o, "Grinder", sorting::kActors, 20);
  o.Add<AnimatedTile>().framesPerSecond = 16;
  AudioSource& a = o.Add<AudioSource>();
  a.clip = sound::Find("GrinderLoop");
  a.loop = true;
  a.volume = 0.6f;
  g.aud = &a;
  for (int side = 0; side < 2; side++) {
    float x = side == 0 ? -0.55f : 0.55f;
    GameObject& smoke = o.scene().CreateObject(side == 0 ? "LeftSmoke" : "RightSmoke", &o);
    smoke.SetLocalPosition(Vec2(x, 0.1f));
    (side == 0 ? g.leftSmoke : g.rightSmoke) = &AddSmoke(smoke);
    GameObject& guts = o.scene().CreateObject(side == 0 ? "LeftGuts" : "RightGuts", &o);
    guts.SetLocalPosition(Vec2(x, -0.1f));
    GrinderGutsController& gc = guts.Add<GrinderGutsController>();
    ParticleSystem& gore = BloodBurst(guts, "Gore", 10);
    gore.playOnAwake = false;
    gore.startColor = Color::White();
    gore.endColor = Color(1, 1, 1, 0);
    gore.angularSpeedMin = -540;
    gore.angularSpeedMax = 540;
    gc.gutsParticles = &gore;
    (side == 0 ? g.leftGrinder : g.rightGrinder) = &gc;
  }
}

void BuildShield(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kPlayerArea));
  SpriteRenderer& sr = AddSprite(o, "Shield", sorting::kEffects, 5);
  sr.additive = true;
  o.Add<AnimatedTile>().framesPerSecond = 10;
  o.Add<ShieldController>();
}

// The list is made anew for each dropper built, from the templates registered by then.
void BuildDropper(GameObject& o) { o.Add<PickupDropper>().pickups = DropperPickups(); }

}  // namespace

void RegisterPickupTemplates() {
  // The lambda holds its own copy of the row, so each template keeps its kind after the loop has
  // moved on.
  for (const PickupKind& k : kPickupKinds)
    Templates::Register(std::string("Pickup_") + std::string(PickupTypeName(k.type)),
                        [k](GameObject& o) { BuildPickup(o, k); });
  Templates::Register("PlayerGrinder", BuildGrinder);
  Templates::Register("Shield", BuildShield);
  Templates::Register("PickupDropper", BuildDropper);
}

RecycledVector<const Template*> DropperPickups() {
  // The list from the recycling and the names built in place: a restart makes it anew
  // without allocating.
  RecycledVector<const Template*> out;
  char name[64];
  for (const PickupKind& k : kPickupKinds) {
    std::string_view type = PickupTypeName(k.type);
    std::snprintf(name, sizeof name, "Pickup_%.*s", int(type.size()), type.data());
    if (const Template* t = Templates::Find(name))
      for (int i = 0; i < k.dropWeight; i++) out.push_back(t);
  }
  return out;
}

}  // namespace lf::content
