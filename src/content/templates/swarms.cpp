#include "content/templates/swarms.h"

#include <memory>
#include <string>

#include "arena/layer_template.h"
#include "content/templates/kit.h"
#include "core/enemy_record.h"
#include "core/messages.h"
#include "core/types.h"
#include "effects/animated_tile.h"
#include "enemies/boid_flock.h"
#include "enemies/gnasty.h"
#include "enemies/mouther.h"
#include "enemies/swarm.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"

namespace lf::content {

namespace {

// ---- Mouthers and swarms ----------------------------------------------------------------

// A little slower than the vehicle, so that a swarm can be outrun for a while.
constexpr float kSwarmSpeed = 4;

void BuildMouther(GameObject& o) {
  o.SetTag(tags::kEnemy);
  o.SetLayer(LayerIndex(layers::kEnemy));
  o.Add<Rigidbody>();
  CircleColliderDef shape;
  shape.radius = 0.3f;
  o.Add<CircleCollider>(shape);
  AddActorSprite(o, "Mouther", 2);
  o.Add<AnimatedTile>().framesPerSecond = 10;
  o.Add<Mouther>();
}

void BuildSwarm(GameObject& o) {
  // The centre is a bare point that carries its mouthers: no body, no shape; only the
  // mouthers meet anything.
  o.SetLayer(LayerIndex(layers::kEffect));
  o.Add<MoutherSwarm>().moveSpeed = kSwarmSpeed;
}

void BuildPlacedSwarm(GameObject& o) {
  BuildSwarm(o);
  o.Add<GoWhenPlaced>();
}

// ---- The boid flock ---------------------------------------------------------------------

void BuildFlockMember(GameObject& o) {
  o.SetTag(tags::kEnemy);
  o.SetLayer(LayerIndex(layers::kEnemy));
  o.Add<Rigidbody>();
  CircleColliderDef shape;
  shape.radius = 0.22f;
  o.Add<CircleCollider>(shape);
  AddActorSprite(o, "Boid", 2);
  BoidFlocking& b = o.Add<BoidFlocking>();
  b.rb = o.Get<Rigidbody>();
  o.Add<FaceVelocity>();
}

void BuildBoidFlock(GameObject& o) {
  // The box is only the release area: seen by no contact and by no default query.
  o.SetLayer(kIgnoreRaycastLayer);
  BoxColliderDef area;
  area.size = Vec2(4, 4);
  area.queryOnly = true;
  o.Add<BoxCollider>(area);
  o.Add<BoidController>();
  o.Add<GoWhenPlaced>();
}

// ---- Gnasty -----------------------------------------------------------------------------

// The head's graph: a slow breathing loop, and the vomiting clip that "Trigger" plays,
// which calls SpawnGnats() as the jaw thrusts forward and DoneVomiting() at its end.
const AnimatorController& HeadController() {
  static const std::unique_ptr<AnimatorController> c = [] {
    auto g = std::make_unique<AnimatorController>();
    AnimationClip idle;
    idle.name = "Idle";
    idle.target = "Head";
    idle.length = 1.6f;
    idle.scaleKeys = {{0, {1, 1}}, {0.8f, {1.03f, 0.97f}}, {1.6f, {1, 1}}};
    AnimationClip vomit;
    vomit.name = "Vomiting";
    vomit.target = "Head";
    vomit.loop = false;
    vomit.length = 1.2f;
    vomit.scaleKeys = {
        {0, {1, 1}}, {0.45f, {0.9f, 1.12f}}, {0.6f, {1.12f, 0.86f}}, {0.95f, {1.06f, 0.94f}}, {1.2f, {1, 1}}};
    vomit.positionKeys = {{0, {0, 0}}, {0.45f, {0, 0.12f}}, {0.6f, {0, -0.18f}}, {1.2f, {0, 0}}};
    vomit.AddEvent(0.6f, std::string(msg::kSpawnGnats.name));
    vomit.AddEvent(1.2f, std::string(msg::kDoneVomiting.name));
    g->AddState("Idle", std::move(idle));
    g->AddState("Vomiting", std::move(vomit));
    g->AddBool("Trigger");
    g->AddTransition("Idle", "Vomiting").WhenBool("Trigger", true);
    g->AddTransition("Vomiting", "Idle").WhenBool("Trigger", false);
    return g;
  }();
  return *c;
}

// The eyes' graph: a glance towards the player in one of four directions, chosen by
// "Horizontal" and "Vertical" (the unit direction, so the four regions never overlap),
// and a squint while vomiting.
const AnimatorController& EyesController() {
  static const std::unique_ptr<AnimatorController> c = [] {
    auto g = std::make_unique<AnimatorController>();
    auto look = [&](const char* name, Vec2 offset) {
      AnimationClip clip;
      clip.name = name;
      clip.length = 0.5f;
      clip.positionKeys = {{0, offset}};
      clip.scaleKeys = {{0, {1, 1}}};
      g->AddState(name, std::move(clip));
    };
    constexpr float kGlance = 1.5f / 24;  // a pixel and a half
    look("LookDown", {0, -kGlance});
    look("LookUp", {0, kGlance});
    look("LookLeft", {-kGlance, 0});
    look("LookRight", {kGlance, 0});
    AnimationClip squint;
    squint.name = "Vomit";
    squint.length = 0.5f;
    squint.positionKeys = {{0, {0, 0.05f}}};
    squint.scaleKeys = {{0, {1, 1}}, {0.2f, {1.1f, 0.45f}}};
    g->AddState("Vomit", std::move(squint));
    g->AddBool("Trigger");
    g->AddFloat("Horizontal");
    g->AddFloat("Vertical");
    constexpr float kDiagonal = 0.70710677f;
    g->AddTransition("", "Vomit").WhenBool("Trigger", true);
    g->AddTransition("", "LookRight").WhenBool("Trigger", false).WhenGreater("Horizontal", kDiagonal);
    g->AddTransition("", "LookLeft").WhenBool("Trigger", false).WhenLess("Horizontal", -kDiagonal);
    g->AddTransition("", "LookUp").WhenBool("Trigger", false).WhenGreater("Vertical", kDiagonal);
    g->AddTransition("", "LookDown").WhenBool("Trigger", false).WhenLess("Vertical", -kDiagonal);
    return g;
  }();
  return *c;
}

void BuildGnasty(GameObject& o) {
  Scene& s = o.scene();
  o.SetTag(tags::kEnemy);
  o.SetLayer(LayerIndex(layers::kEnemy));
  RigidbodyDef def;
  def.mass = 40;  // a brute: smaller creatures do not shove it about
  Rigidbody& body = o.Add<Rigidbody>(def);
  CircleColliderDef shape;
  shape.radius = 1.1f;
  o.Add<CircleCollider>(shape);

  // The head turns towards the player within its neck's reach and carries the eyes and
  // the mouth with it.
  GameObject& head = s.CreateObject("Head", &o);
  SpriteRenderer& headSR = AddActorSprite(head, "Gnasty", 10);
  head.Add<TurnHeadTowardsPlayer>();
  GameObject& eyes = s.CreateObject("Eyes", &head);
  AddActorSprite(eyes, "GnastyEyes", 11);
  Animator& eyesAnimator = eyes.Add<Animator>();
  eyesAnimator.controller = &EyesController();
  // The head's animator sits here, on Gnasty itself: its clip's calls reach the controller.
  Animator& headAnimator = o.Add<Animator>();
  headAnimator.controller = &HeadController();

  // Just in front of the jaw and clear of the body, so the gnats do not spill out of it.
  GameObject& mouth = s.CreateObject("SpawnPoint", &head);
  mouth.SetLocalPosition(Vec2(0, -1.7f));
  // The bile that comes up with the gnats, sprayed forward out of the jaw.
  ParticleSystem& bile = mouth.Add<ParticleSystem>();
  bile.playOnAwake = false;
  bile.looping = false;
  bile.duration = 0.3f;
  bile.emissionRate = 0;
  bile.bursts = {{0.0f, 22}};
  bile.shape = EmitterShape::Cone;
  bile.coneAngle = 35;
  bile.radius = 0.3f;
  bile.startLifetimeMin = 0.3f;
  bile.startLifetimeMax = 0.7f;
  bile.startSpeedMin = 2;
  bile.startSpeedMax = 6;
  bile.startSizeMin = 0.2f;
  bile.startSizeMax = 0.4f;
  bile.endSizeScale = 0.5f;
  bile.drag = 3;
  bile.startColor = Color(0.75f, 0.95f, 0.25f, 1);
  bile.endColor = Color(0.45f, 0.6f, 0.1f, 0);
  bile.maxParticles = 22;
  bile.sprite = SpriteLibrary::Get("Dust");
  bile.SetSortingLayer(sorting::kEffects);

  // The contact area lies on the enemy-shot layer: it meets the vehicle, its grinder and
  // shield, and walls, but no creature, so the swarms it throws up are not removed at
  // once, and no shot (the player's shots hit the body below it).
  GameObject& area = s.CreateObject("ContactArea", &o);
  area.SetLayer(LayerIndex(layers::kEnemyShot));
  CircleColliderDef reach;
  reach.radius = 1.35f;
  reach.isTrigger = true;
  area.Add<CircleCollider>(reach);

  GnastyController& g = o.Add<GnastyController>();
  g.spawnPoint = mouth.handle();
  g.rb = &body;
  g.headAnimator = &headAnimator;
  g.eyesAnimator = &eyesAnimator;
  g.headSR = &headSR;
}

int ParamInt(const LayerItem& item, const char* key, int fallback) {
  const LayerParam* p = item.Param(key);
  return p ? int(p->number) : fallback;
}

void ApplySwarm(GameObject& root, const LayerItem& item) {
  if (MoutherSwarm* s = root.Get<MoutherSwarm>()) {
    s->swarmSize = ParamInt(item, "size", s->swarmSize);
    if (const LayerParam* p = item.Param("speed")) s->moveSpeed = float(p->number);
  }
}

void ApplyFlock(GameObject& root, const LayerItem& item) {
  if (BoidController* b = root.Get<BoidController>()) b->flockSize = ParamInt(item, "size", b->flockSize);
}

void ApplyGnasty(GameObject& root, const LayerItem& item) {
  if (GnastyController* g = root.Get<GnastyController>()) g->health = ParamInt(item, "health", g->health);
}

// ---- The records ------------------------------------------------------------------------

constexpr LayerParamRule kSwarmParams[] = {{"size", LayerParamType::Integer, 1, 40, false},
                                           {"speed", LayerParamType::Number, 0.5, 10, false}};
constexpr LayerParamRule kFlockParams[] = {{"size", LayerParamType::Integer, 1, 60, false}};
constexpr LayerParamRule kGnastyParams[] = {{"health", LayerParamType::Integer, 1, 1000, false}};

// The swarms and the flock are groups: their members bite and die, the groups themselves
// neither (no component of theirs is named).
constexpr EnemyRecord kRecords[] = {
    // A multiplier step and the points, no pickup; a splat either way.
    {.kind = "Mouther",
     .component = &Mouther::StaticType,
     .build = BuildMouther,
     .words = "a mouther",
     .pay = {.points = 10, .stepsMultiplier = true, .leaves = "Splatter"},
     .pool = {.pooled = true, .prefill = 72, .most = 128}},
    {.kind = "Swarm", .component = nullptr, .build = BuildSwarm, .pool = {.pooled = true, .prefill = 10}},
    {.kind = "MoutherSwarm",
     .component = nullptr,
     .build = BuildPlacedSwarm,
     .placed = true,
     .symbol = 'm',
     .meaning = "swarm of mouthers",
     .params = kSwarmParams,
     .apply = ApplySwarm},
    // The points alone, no multiplier step, no pickup; a splat either way.
    {.kind = BoidController::kMemberPoolName,
     .component = &BoidFlocking::StaticType,
     .build = BuildFlockMember,
     .words = "a flock",
     .pay = {.points = 10, .leaves = "Splatter", .order = KillOrder::TraceLeavePay},
     .pool = {.pooled = true, .prefill = 60, .most = 128}},
    {.kind = "BoidFlock",
     .component = nullptr,
     .build = BuildBoidFlock,
     .placed = true,
     .symbol = 'b',
     .meaning = "boid flock",
     .params = kFlockParams,
     .apply = ApplyFlock,
     .pool = {.pooled = true}},
    // Its killing hit pays nothing: its bursts pay as it goes up.
    {.kind = "Gnasty",
     .component = &GnastyController::StaticType,
     .build = BuildGnasty,
     .words = "Gnasty",
     .placed = true,
     .symbol = 'G',
     .meaning = "Gnasty",
     .params = kGnastyParams,
     .apply = ApplyGnasty,
     .pilot = {.danger = 60, .comfort = 5, .reward = 8000}},
};

}  // namespace

void RegisterSwarmTemplates() {
  for (const EnemyRecord& r : kRecords) RegisterKind(r);
}

std::span<const EnemyRecord> SwarmKindRecords() { return kRecords; }

}  // namespace lf::content
