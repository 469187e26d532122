#include "content/templates_loop.h"
#include "content/template_kit.h"

#include <string>

#include "arena/sheet_animation.h"
#include "content/sound/sounds.h"
#include "core/types.h"
#include "effects/small_effects.h"
#include "effects/splatter.h"
#include "enemies/enemy_fodder.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "pickups/grinder.h"
#include "pickups/pickup.h"
#include "pickups/pickup_dropper.h"
#include "pickups/power_ups.h"
#include "pickups/shield.h"
#include "player/autopilot.h"
#include "player/player_controller.h"
#include "score/game_over_controller.h"
#include "score/score_controller.h"

namespace lf::content {

namespace {

// ---- Pickups ----------------------------------------------------------------------------

struct PickupKind {
  PickupType type;
  float timeToRemainActive;  // seconds the power-up lasts (timed kinds only)
};

// Weapons last long enough to feel, the grinder short because it makes the vehicle
// almost untouchable.
constexpr PickupKind kPickupKinds[] = {
    {PickupType::ArmorSmall, 12},   {PickupType::ArmorMedium, 12}, {PickupType::ArmorLarge, 12},
    {PickupType::HealthSmall, 12},  {PickupType::HealthMedium, 12}, {PickupType::HealthLarge, 12},
    {PickupType::Grinder, 8},       {PickupType::Triforcater, 15}, {PickupType::Laser, 10},
    {PickupType::MachineGun, 14},   {PickupType::Penetrator, 12},  {PickupType::RocketLauncher, 10},
    {PickupType::Shield, 10},       {PickupType::Flamer, 12},
};

bool IsGun(PickupType t) {
  return t == PickupType::Laser || t == PickupType::MachineGun || t == PickupType::Penetrator ||
         t == PickupType::RocketLauncher || t == PickupType::Flamer;
}

void BuildPickup(GameObject& o, const PickupKind& kind) {
  o.SetLayer(LayerIndex(layers::kPickup));
  Pickup& p = o.Add<Pickup>();
  p.type = kind.type;
  p.isGun = IsGun(kind.type);
  p.timeToRemainActive = kind.timeToRemainActive;
  p.sprite = &AddSprite(o, std::string("Pickup_") + std::string(PickupTypeName(kind.type)), sorting::kActors, 5);
  GameObject& shadow = o.scene().CreateObject("Shadow", &o);
  shadow.SetLocalPosition(Vec2(0.06f, -0.18f));
  p.dropShadow = &AddSprite(shadow, "PickupShadow", sorting::kGround, 10);
  CircleColliderDef area;
  area.radius = 0.45f;
  area.isTrigger = true;
  o.Add<CircleCollider>(area);
}

// ---- Enemies and blood ------------------------------------------------------------------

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
  o.Add<SheetAnimation>().framesPerSecond = 8;
  o.Add<EnemyFodderController>();
}

void BuildSplatter(GameObject& o, bool particles) {
  o.SetLayer(LayerIndex(layers::kEffect));
  SpriteRenderer& sr = AddSprite(o, "Splatter", sorting::kGround, -100);
  sr.color = Splatter::kBloodColor;
  Splatter& s = o.Add<Splatter>();
  if (const Sprite* sheet = sr.sprite)
    for (int f = 0; f < int(sheet->frames.size()); f++) s.sprites.push_back({sheet, f});
  s.useBloodParticles = particles;
}

ParticleSystem& BloodBurst(GameObject& o, std::string_view sprite, int count) {
  ParticleSystem& p = o.Add<ParticleSystem>();
  p.looping = false;  // a burst that ends by itself
  p.duration = 0.4f;
  p.emissionRate = 0;
  p.bursts = {{0.0f, count}};
  p.shape = EmitterShape::Circle;
  p.radius = 0.15f;
  p.startLifetimeMin = 0.25f;
  p.startLifetimeMax = 0.55f;
  p.startSpeedMin = 1.5f;
  p.startSpeedMax = 5.0f;
  p.startSizeMin = 0.1f;
  p.startSizeMax = 0.22f;
  p.endSizeScale = 0.4f;
  p.drag = 4.0f;
  p.startColor = Color(0.85f, 0.1f, 0.12f, 1);
  p.endColor = Color(0.45f, 0.05f, 0.05f, 0);
  p.maxParticles = count;
  p.sprite = SpriteLibrary::Get(sprite);
  p.SetSortingLayer(sorting::kEffects);
  return p;
}

void BuildBloodParticles(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  BloodBurst(o, "BloodParticle", 12);
  o.Add<DisableParticleSystem>().disableParent = false;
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
  o.Add<SheetAnimation>().framesPerSecond = 16;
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
  o.Add<SheetAnimation>().framesPerSecond = 10;
  o.Add<ShieldController>();
}

// ---- HUD --------------------------------------------------------------------------------

UIText& AddText(GameObject& o, int scale, TextAlign align, Color color = Color::White()) {
  UIText& t = o.Add<UIText>();
  t.scale = scale;
  t.align = align;
  t.color = color;
  return t;
}

void BuildScoreHud(GameObject& o) {
  // Top-right: the score, the "x" number under it and the combo's name beside that.
  o.Add<UIRect>().Anchor({1, 0}, {1, 0}, {-68, 12}, {260, 30});
  AddText(o, 4, TextAlign::Right).SetText("0");
  ScoreController& s = o.Add<ScoreController>();
  s.multiplierNames = ScoreController::LoadMultiplierNames();
  GameObject& number = o.scene().CreateObject("MultNumber", &o);
  number.Add<UIRect>().Anchor({1, 1}, {1, 0}, {0, 6}, {90, 20});
  s.multNumber = &AddText(number, 3, TextAlign::Right, Color(1.0f, 0.85f, 0.3f, 1));
  s.multNumber->SetText("x1");
  GameObject& name = o.scene().CreateObject("MultName", &o);
  name.Add<UIRect>().Anchor({1, 1}, {1, 0}, {-96, 9}, {220, 16});
  s.multText = &AddText(name, 2, TextAlign::Right, Color(1.0f, 0.55f, 0.25f, 1));
  s.multText->SetText("Combo");
}

void BuildPowerUpTimer(GameObject& o) {
  // One bar: the pickup's icon, then a frame with a fill that shrinks from the right.
  o.Add<UIRect>().Anchor({1, 0}, {1, 0}, {0, 0}, {150, 26});
  PowerUpController& bar = o.Add<PowerUpController>();
  GameObject& icon = o.scene().CreateObject("Icon", &o);
  icon.Add<UIRect>().Anchor({0, 0.5f}, {0, 0.5f}, {0, 0}, {26, 26});
  bar.icon = &icon.Add<UIImage>();
  GameObject& frame = o.scene().CreateObject("Frame", &o);
  frame.Add<UIRect>().Anchor({0, 0.5f}, {0, 0.5f}, {32, 0}, {118, 14});
  frame.Add<UIImage>().sprite = SpriteLibrary::Get("HudBarFrame");
  GameObject& fill = o.scene().CreateObject("Fill", &frame);
  UIRect& r = fill.Add<UIRect>();
  r.Stretch(2);
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  UIImage& f = fill.Add<UIImage>();
  f.sprite = SpriteLibrary::Get("HudBarFill");
  f.color = Color(0.75f, 0.5f, 1.0f, 1);
  bar.barImage = fill.handle();
}

void BuildPowerUpHub(GameObject& o) {
  // Under the score and combo, one bar per running power-up.
  o.Add<UIRect>().Anchor({1, 0}, {1, 0}, {-68, 92}, {150, 200});
  PowerUpTimerControllerHub& hub = o.Add<PowerUpTimerControllerHub>();
  hub.powerUpTimer = Templates::Find("PowerUpTimer");
  hub.barSpacing = 30;
}

void BuildGameOverOverlay(GameObject& o) {
  UIRect& r = o.Add<UIRect>();
  r.Stretch();
  UICanvasGroup& g = o.Add<UICanvasGroup>();
  g.alpha = 0;
  g.interactable = false;
  g.blocksRaycasts = false;
  o.Add<UIImage>().color = Color(0.03f, 0.04f, 0.07f, 0.78f);
  struct Line {
    const char* name;
    const char* text;
    int scale;
    float y;
    Color color;
  };
  // Children 0 to 6 in order; 3 and 5 get the final and best score.
  const Line lines[7] = {
      {"Title", "GAME OVER", 8, -150, Color(0.95f, 0.25f, 0.2f, 1)},
      {"ScoreCaption", "SCORE", 3, -70, Color(0.7f, 0.75f, 0.85f, 1)},
      {"Divider", "", 1, -40, Color(0.95f, 0.6f, 0.2f, 1)},
      {"FinalScore", "0", 6, -5, Color::White()},
      {"BestCaption", "BEST", 3, 55, Color(0.7f, 0.75f, 0.85f, 1)},
      {"BestScore", "0", 5, 90, Color(1.0f, 0.85f, 0.3f, 1)},
      {"PressAnyKey", "PRESS ANY KEY", 3, 170, Color(0.6f, 0.95f, 1.0f, 1)},
  };
  for (const Line& l : lines) {
    GameObject& c = o.scene().CreateObject(l.name, &o);
    if (l.text[0] == 0) {
      c.Add<UIRect>().Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, l.y}, {320, 3});
      c.Add<UIImage>().color = l.color;
    } else {
      c.Add<UIRect>().Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, l.y}, {900, float(l.scale * 10)});
      AddText(c, l.scale, TextAlign::Center, l.color).SetText(l.text);
    }
  }
  o.Add<GameOverController>();
}

void BuildDropper(GameObject& o) { o.Add<PickupDropper>().pickups = DropperPickups(); }

}  // namespace

void RegisterLoopTemplates() {
  for (const PickupKind& k : kPickupKinds)
    Templates::Register(std::string("Pickup_") + std::string(PickupTypeName(k.type)),
                        [k](GameObject& o) { BuildPickup(o, k); });
  Templates::Register("EnemyFodder", BuildFodder);
  Templates::Register("Splatter", [](GameObject& o) { BuildSplatter(o, true); });
  Templates::Register("SplatterWithoutParticles", [](GameObject& o) { BuildSplatter(o, false); });
  Templates::Register("BloodParticles", BuildBloodParticles);
  Templates::Register("PlayerGrinder", BuildGrinder);
  Templates::Register("Shield", BuildShield);
  Templates::Register("ScoreHud", BuildScoreHud);
  Templates::Register("PowerUpTimer", BuildPowerUpTimer);
  Templates::Register("PowerUpHub", BuildPowerUpHub);
  Templates::Register("GameOverOverlay", BuildGameOverOverlay);
  Templates::Register("PickupDropper", BuildDropper);
}

std::vector<const Template*> LoopPoolTemplates() {
  std::vector<const Template*> out;
  for (const char* name : {"Splatter", "SplatterWithoutParticles", "BloodParticles", "EnemyFodder"})
    if (const Template* t = Templates::Find(name)) out.push_back(t);
  return out;
}

std::vector<const Template*> DropperPickups() {
  // How many times each kind is listed: small heals and armour are common, the grinder
  // and the large packs rare.
  struct Weight {
    PickupType type;
    int times;
  };
  const Weight weights[] = {
      {PickupType::HealthSmall, 4}, {PickupType::HealthMedium, 2}, {PickupType::HealthLarge, 1},
      {PickupType::ArmorSmall, 4},  {PickupType::ArmorMedium, 2},  {PickupType::ArmorLarge, 1},
      {PickupType::Grinder, 1},     {PickupType::Triforcater, 2},  {PickupType::Laser, 2},
      {PickupType::MachineGun, 3},  {PickupType::Penetrator, 2},   {PickupType::RocketLauncher, 2},
      {PickupType::Flamer, 2},      {PickupType::Shield, 2},
  };
  std::vector<const Template*> out;
  for (const Weight& w : weights)
    if (const Template* t = Templates::Find(std::string("Pickup_") + std::string(PickupTypeName(w.type))))
      for (int i = 0; i < w.times; i++) out.push_back(t);
  return out;
}

void AddLoop(Scene& scene, GameObject* hud, bool bot) {
  scene.Instantiate("PickupDropper");
  scene.Instantiate("Shield");
  scene.Instantiate("ScoreHud", hud);
  GameObject* hub = scene.Instantiate("PowerUpHub", hud);
  scene.Instantiate("GameOverOverlay", hud);
  if (bot) scene.CreateObject("Autopilot").Add<Autopilot>();
  // Link the vehicle to its power-up bars and give it the grinder at the front of its
  // body, unless the vehicle's own template already did.
  // (During the scene's build nothing has woken yet, so the vehicle is found by name.)
  GameObject* vehicleObject = scene.FindIncludingInactive("Player");
  if (PlayerController* player = vehicleObject ? vehicleObject->Get<PlayerController>() : nullptr) {
    if (!player->powerUpController && hub) player->powerUpController = hub->Get<PowerUpTimerControllerHub>();
    if (!player->grinder) {
      GameObject& vehicle = player->gameObject();
      GameObject* body = vehicle.FindChild("PlayerBody");
      if (GameObject* g = scene.Instantiate("PlayerGrinder", body ? body : &vehicle))
        player->grinder = g->Get<GrinderController>();
    }
  }
}

}  // namespace lf::content
