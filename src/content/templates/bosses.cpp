#include "content/templates/bosses.h"

#include <string_view>

#include "arena/layer_template.h"
#include "bosses/snake_boss.h"
#include "bosses/tank_boss.h"
#include "content/sound/sounds.h"
#include "content/templates/kit.h"
#include "content/templates/enemies.h"
#include "core/enemy_record.h"
#include "core/messages.h"
#include "core/types.h"
#include "enemies/turrets.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"

namespace lf::content {

namespace {

// ---- Snake --------------------------------------------------------------------------------

// The snake lives on the splitters' physics layer: the player's shots, rockets and beams
// meet it, while the vehicle, the other enemies, the walls and its own pieces pass
// through it. Piled on the head at the start and trailing within a unit of each other,
// the pieces would otherwise shove each other (and the player) all over the arena.
int SnakeLayer() { return LayerIndex(layers::kSplitter); }

void BuildSnakeSegment(GameObject& o) {
  o.SetTag(tags::kEnemy);
  o.SetLayer(SnakeLayer());
  // The two flame throwers come first: the segment talks to its first two children.
  // The segment points its local +x at what it follows, so they face its flanks.
  // Off until the segment first moves; the burning particles pass the snake itself.
  for (const char* side : {"FlameLeft", "FlameRight"}) {
    GameObject& flame = AddFlameThrower(o, side, 2.6f, false).gameObject();
    const bool left = side[5] == 'L';
    flame.SetLocalPosition(Vec2(0, left ? 0.35f : -0.35f));
    flame.SetLocalRotation(left ? 180.0f : 0.0f);
  }
  RigidbodyDef body;
  body.mass = 40;  // shots barely nudge it
  o.Add<Rigidbody>(body);
  CircleColliderDef shape;
  shape.radius = 0.55f;
  o.Add<CircleCollider>(shape);
  AddActorSprite(o, "SnakeSegment", 4).size = Vec2(1.35f, 1.35f);
  AudioSource& hiss = o.Add<AudioSource>();
  hiss.clip = sound::Find("SnakeHiss");
  hiss.loop = true;
  hiss.volume = 0.25f;  // ten of them hiss at once
  SnakeBossPiece& piece = o.Add<SnakeBossPiece>();
  piece.health = 12;  // eight of them fall to the basic gun within a layer's time
  piece.tailSprite = SpriteLibrary::Get("SnakeBossTail");
  piece.destroyedSprite = SpriteLibrary::Get("SnakeWreck");
  piece.destroyedTailSprite = SpriteLibrary::Get("SnakeBossTailWreck");
}

void BuildSnakeHead(GameObject& o) {
  o.SetTag(tags::kEnemy);
  o.SetLayer(SnakeLayer());
  RigidbodyDef body;
  body.mass = 40;
  o.Add<Rigidbody>(body);
  CircleColliderDef shape;
  shape.radius = 0.8f;
  o.Add<CircleCollider>(shape);
  // The picture points right; the head drives along its local -y.
  GameObject& art = Child(o, "HeadArt", {0, 0}, -90);
  AddActorSprite(art, "SnakeHead", 6).size = Vec2(1.9f, 1.9f);
  SnakeBossController& head = o.Add<SnakeBossController>();
  head.snakeSegment = Templates::Find("SnakeBossSegment");
}

// ---- Tank ---------------------------------------------------------------------------------

const AnimatorController& BuildTankArmAnimator() {
  static AnimatorController graph;
  const Sprite* arm = SpriteLibrary::Get("TankArm");
  AnimationClip idle;
  idle.name = "Idle";
  idle.spriteKeys = {{0, arm, 0}};
  idle.length = 1;
  AnimationClip shoot;
  shoot.name = "Shooting";
  shoot.loop = false;
  shoot.length = 0.6f;
  shoot.spriteKeys = {{0, arm, 0}};
  // Winds back, kicks at the shot, settles.
  shoot.scaleKeys = {{0, {1, 1}}, {0.25f, {1.15f, 0.8f}}, {0.32f, {0.95f, 1.15f}}, {0.55f, {1, 1}}};
  shoot.colorKeys = {{0, Color::White()}, {0.25f, Color(1, 0.75f, 0.6f, 1)}, {0.4f, Color::White()}};
  shoot.AddEvent(0.3f, std::string(msg::kFireBullet.name));
  shoot.AddEvent(0.55f, std::string(msg::kDoneShooting.name));
  graph.AddState("Idle", idle);
  graph.AddState("Shooting", shoot);
  graph.AddBool("IsShooting", false);
  graph.AddTransition("Idle", "Shooting").WhenBool("IsShooting", true);
  graph.AddTransition("Shooting", "Idle").WhenBool("IsShooting", false);
  return graph;
}

void BuildTank(GameObject& o) {
  o.SetTag(tags::kEnemy);
  o.SetLayer(LayerIndex(layers::kEnemy));
  RigidbodyDef body;
  body.mass = 2000;  // nothing it meets pushes it aside
  o.Add<Rigidbody>(body);
  BoxColliderDef hull;
  hull.size = Vec2(3.2f, 3.6f);
  o.Add<BoxCollider>(hull);
  // The crushing area reaches past the hull, so whatever touches the tank is inside it
  // before the hull can stop it.
  BoxColliderDef crush;
  crush.size = Vec2(3.8f, 4.3f);
  crush.isTrigger = true;
  o.Add<BoxCollider>(crush);
  AddActorSprite(o, "TankHull", 0);

  GameObject& pivot = Child(o, "Pivot", {0, 0});
  AddActorSprite(Child(pivot, "Body", {0, 0}), "TankBody", 1);
  GameObject& dragonPivot = Child(pivot, "DragonPivot", {0, 1.1f});
  AddActorSprite(Child(dragonPivot, "Dargon", {0, 0}), "TankDragon", 3);
  AddActorSprite(Child(pivot, "Head", {0, 0.1f}), "TankHead", 4);

  GameObject& arm = Child(pivot, "Arm", {0, -0.6f});
  AddActorSprite(arm, "TankArm", 5);
  // The three barrels' muzzles, fanned a little.
  Child(arm, "FirePoint1", {-0.3f, -1.2f}, -12);
  Child(arm, "FirePoint2", {0, -1.25f}, 0);
  Child(arm, "FirePoint3", {0.3f, -1.2f}, 12);
  Animator& anim = arm.Add<Animator>();
  anim.controller = &TankArmAnimator();
  arm.Add<BossArmController>().bullet = Templates::Find("EnemyBullet");

  o.Add<TankBossController>();
}

void ApplySnake(GameObject& root, const LayerItem& item) {
  if (const LayerParam* p = item.Param("segments"))
    if (SnakeBossController* head = root.Get<SnakeBossController>()) head->numberOfSegments = int(p->number);
}

void ApplyTank(GameObject& root, const LayerItem& item) {
  if (const LayerParam* p = item.Param("health"))
    if (TankBossController* tank = root.Get<TankBossController>()) tank->health = int(p->number);
}

// ---- The records ------------------------------------------------------------------------

constexpr LayerParamRule kSnakeParams[] = {{"segments", LayerParamType::Integer, 1, 64, false}};
constexpr LayerParamRule kTankParams[] = {{"health", LayerParamType::Integer, 1, 10000, false}};

// A boss's killing hit pays nothing: its bursts pay as it goes up (a segment's wreck, when
// it bursts). The snake's head shrugs off shots; each segment carries two flame throwers,
// whose fire reaches a few units.
constexpr EnemyRecord kRecords[] = {
    {.kind = "SnakeBossSegment",
     .component = &SnakeBossPiece::StaticType,
     .build = BuildSnakeSegment,
     .words = "a snake's segment",
     .pilot = {.danger = 20, .comfort = 2.5f, .reward = 1000}},
    {.kind = "SnakeBoss",
     .component = &SnakeBossController::StaticType,
     .build = BuildSnakeHead,
     .words = "the snake",
     .placed = true,
     .symbol = 'S',
     .meaning = "snake boss",
     .params = kSnakeParams,
     .apply = ApplySnake,
     .pilot = {.danger = 30, .comfort = 3.5f, .reward = 100}},
    {.kind = "TankBoss",
     .component = &TankBossController::StaticType,
     .build = BuildTank,
     .words = "the tank",
     .placed = true,
     .symbol = 'K',
     .meaning = "tank boss",
     .params = kTankParams,
     .apply = ApplyTank,
     .pilot = {.danger = 60, .comfort = 3, .reward = 5000}},
};

}  // namespace

const AnimatorController& TankArmAnimator() {
  static const AnimatorController& graph = BuildTankArmAnimator();
  return graph;
}

void RegisterBossTemplates() {
  for (const EnemyRecord& r : kRecords) RegisterKind(r);
  // Nothing but a place: the warning marks its cell like any item's, so whoever stands
  // where the tank will arrive sees it coming.
  Templates::Register("BossArea", [](GameObject&) {});
}

std::span<const EnemyRecord> BossKindRecords() { return kRecords; }

}  // namespace lf::content
