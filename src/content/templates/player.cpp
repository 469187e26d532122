#include "content/templates/player.h"

#include "content/templates/kit.h"
#include "content/templates/weapons.h"
#include "core/types.h"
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
#include "player/player_controller.h"
#include "weapons/gun_controller.h"

namespace lf::content {

namespace {

// Treads roll while the vehicle drives and stand still when it halts.
const AnimatorController& BodyAnimator() {
  static const AnimatorController controller = [] {
    AnimatorController c;
    const Sprite* sheet = SpriteLibrary::Get("PlayerBody");
    AnimationClip idle = AnimationClip::FromFrames("Idle", sheet, {0}, 1);
    AnimationClip drive = AnimationClip::FromSheet("Drive", sheet, 12);
    idle.target = drive.target = "PlayerBody";
    c.AddState("Idle", idle);
    c.AddState("Drive", drive);
    c.AddFloat("Speed", 0);
    c.AddTransition("Idle", "Drive").WhenGreater("Speed", 0.2f);
    c.AddTransition("Drive", "Idle").WhenLess("Speed", 0.2f);
    return c;
  }();
  return controller;
}

// Over a hundred lines on purpose: template data, the vehicle's objects and components in the
// order they are made (which the pools and the trace depend on).
void BuildPlayer(GameObject& root) {
  Scene& scene = root.scene();
  root.SetTag(tags::kPlayer);
  root.SetLayer(LayerIndex(layers::kPlayer));
  RigidbodyDef def;
  def.linearDamping = 0;
  Rigidbody& rb = root.Add<Rigidbody>(def);
  CircleColliderDef circle;
  circle.radius = 0.42f;
  root.Add<CircleCollider>(circle);
  PlayerController& pc = root.Add<PlayerController>();
  Animator& anim = root.Add<Animator>();
  anim.controller = &BodyAnimator();

  // The first child goes when the vehicle dies, so it is one that nothing refers to: the
  // turret and the grinder must outlive the death (power-up bars that run out later
  // still switch their effects off through them).
  GameObject& shadow = scene.CreateObject("Shadow", &root);
  shadow.SetLocalPosition(Vec2(0.06f, -0.08f));
  SpriteRenderer& shadowSprite = shadow.Add<SpriteRenderer>();
  shadowSprite.sprite = SpriteLibrary::Get("PickupShadow");
  shadowSprite.size = Vec2(1.0f, 0.5f);
  shadowSprite.SetSortingLayer(sorting::kActors);
  shadowSprite.order = 0;

  GameObject& body = scene.CreateObject("PlayerBody", &root);
  SpriteRenderer& bodySprite = body.Add<SpriteRenderer>();
  bodySprite.sprite = SpriteLibrary::Get("PlayerBody");
  bodySprite.SetSortingLayer(sorting::kActors);
  bodySprite.order = 10;

  // Dust rises behind the treads: the emitter faces backwards, along the body's up axis.
  GameObject& dust = scene.CreateObject("Dust", &body);
  dust.SetLocalPosition(Vec2(0, 0.35f));
  dust.SetLocalRotation(180);
  ParticleSystem& ps = dust.Add<ParticleSystem>();
  ps.playOnAwake = false;
  ps.sprite = SpriteLibrary::Get("Dust");
  ps.emissionRate = 18;
  ps.startLifetimeMin = 0.3f;
  ps.startLifetimeMax = 0.5f;
  ps.startSpeedMin = 0.4f;
  ps.startSpeedMax = 1.2f;
  ps.startSizeMin = 0.2f;
  ps.startSizeMax = 0.35f;
  ps.endSizeScale = 1.8f;
  ps.startColor = Color(0.8f, 0.78f, 0.7f, 0.6f);
  ps.endColor = Color(0.8f, 0.78f, 0.7f, 0);
  ps.coneAngle = 30;
  ps.radius = 0.25f;
  ps.maxParticles = 24;
  ps.SetSortingLayer(sorting::kGround);

  GameObject& turret = scene.CreateObject("PlayerTurret", &root);
  SpriteRenderer& turretSprite = turret.Add<SpriteRenderer>();
  turretSprite.SetSortingLayer(sorting::kActors);
  turretSprite.order = 11;
  GunController& guns = turret.Add<GunController>();
  guns.sr = &turretSprite;
  for (const GunData& d : Weapons().guns) guns.gunData.push_back(&d);
  turretSprite.sprite = Weapons().Find(Guns::BasicGun) ? Weapons().Find(Guns::BasicGun)->normalSprite : nullptr;

  // Barrels: where the shots appear, turned as the shots fly. The side guns fan out.
  struct Barrel {
    const char* name;
    Vec2 at;
    float turn;
  };
  const Barrel barrels[3] = {
      {"LeftGun", {0.28f, -0.4f}, 12}, {"MainGun", {0, -0.6f}, 0}, {"RightGun", {-0.28f, -0.4f}, -12}};
  Gun* made[3];
  for (int i = 0; i < 3; i++) {
    GameObject& g = scene.CreateObject(barrels[i].name, &turret);
    g.SetLocalPosition(barrels[i].at);
    g.SetLocalRotation(barrels[i].turn);
    made[i] = &g.Add<Gun>();
  }
  guns.leftGun = made[0];
  guns.mainGun = made[1];
  guns.rightGun = made[2];
  // Only the main gun carries the continuous sound: it is the one the controller stops.
  AudioSource& roar = made[1]->gameObject().Add<AudioSource>();
  roar.loop = true;
  roar.bus = Bus::Sound;
  made[1]->specialSoundSource = &roar;

  GameObject& flash = scene.CreateObject("MuzzleFlash", &turret);
  flash.SetLocalPosition(Vec2(0, -0.75f));
  SpriteRenderer& flashSprite = flash.Add<SpriteRenderer>();
  flashSprite.sprite = SpriteLibrary::Get("MuzzleFlash");
  flashSprite.SetSortingLayer(sorting::kEffects);
  flashSprite.additive = true;
  flash.Add<MuzzleFlashController>();
  guns.muzzleFlash = flash.handle();

  pc.playerBody = body.handle();
  pc.playerTurret = turret.handle();
  pc.playerBodySprite = &bodySprite;
  pc.playerTurretSprite = &turretSprite;
  pc.gunController = &guns;
  pc.rb = &rb;
  pc.anim = &anim;
  pc.dustParticles = &ps;
  pc.deathObject = Templates::Find("PlayerDeath");
}

}  // namespace

void RegisterPlayerTemplate() { Templates::Register("Player", BuildPlayer); }

}  // namespace lf::content
