// The "Main" scene and the splitter sandbox, built in code.
#include "content/main_scene.h"
#include "content/template_kit.h"

#include <nlohmann/json.hpp>

#include "content/layers_content.h"
#include "content/menu_scene.h"
#include "content/sound/sounds.h"
#include "content/templates_enemies.h"
#include "content/templates_loop.h"
#include "content/templates_swarms.h"
#include "core/launch_options.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "menus/pause_menu.h"
#include "player/health_controller.h"
#include "player/player_controller.h"
#include "weapons/gun_controller.h"

namespace lf::content {

namespace {

constexpr int kHalfArena = 20;  // the floor's cells run from -20 to 19 on both axes

/// Starts the vehicle with another weapon (the "--give" flag): a debug way to every gun.
class GiveWeaponOnStart : public Component {
  LF_COMPONENT(GiveWeaponOnStart)

 public:
  PickupType pickup = PickupType::Laser;
  // Runs after the gun controller's own first run, which sets the basic gun.
  void OnStart() override {
    if (GunController* g = gameObject().Get<GunController>()) g->NewGun(pickup);
  }
};

std::optional<PickupType> GunPickup(std::string_view name) {
  std::optional<Guns> g = GunsFromName(name);
  if (!g) return std::nullopt;
  switch (*g) {
    case Guns::Laser: return PickupType::Laser;
    case Guns::MachineGun: return PickupType::MachineGun;
    case Guns::Penetrator: return PickupType::Penetrator;
    case Guns::RocketLauncher: return PickupType::RocketLauncher;
    case Guns::Flamer: return PickupType::Flamer;
    case Guns::BasicGun: return std::nullopt;
  }
  return std::nullopt;
}

void AddPools(Scene& scene) {
  GameObject& objects = scene.CreateObject("ObjectPool");
  ObjectPool& pool = objects.Add<ObjectPool>();
  for (const std::string& name : ObjectPoolNames()) pool.objectPrefabs.push_back(PoolTemplate(name));
  for (const Template* t : LoopPoolTemplates()) pool.objectPrefabs.push_back(t);
  for (const Template* t : SwarmPoolTemplates()) pool.objectPrefabs.push_back(t);
  for (const Template* t : EnemyPoolTemplates()) pool.objectPrefabs.push_back(t);

  GameObject& sounds = scene.CreateObject("SoundPool");
  sounds.Add<SoundPool>().objectPrefabs = SoundTemplates();
}

void AddMusic(Scene& scene) {
  GameObject& music = scene.CreateObject("MainMusicLoop");
  music.Add<MusicLoop>();  // first: a second loop must silence its source before it plays
  AudioSource& source = music.Add<AudioSource>();
  source.clip = &sound::Music();
  source.loop = true;
  source.playOnAwake = true;
  source.bus = Bus::Music;
}

// The ring of wall cells just outside the floor, tagged "Wall" and indestructible (no
// TakeDamage): every shot and every ray ends on something.
void AddOuterWall(Scene& scene) {
  GameObject& wall = scene.CreateObject("OuterWall");
  struct Side {
    const char* name;
    Vec2 from;  // lower-left cell
    Vec2 step;
    int cells;
  };
  const float lo = -kHalfArena - 1, hi = kHalfArena;
  const Side sides[4] = {{"OuterWallSouth", {lo, lo}, {1, 0}, 2 * kHalfArena + 2},
                         {"OuterWallNorth", {lo, hi}, {1, 0}, 2 * kHalfArena + 2},
                         {"OuterWallWest", {lo, lo + 1}, {0, 1}, 2 * kHalfArena},
                         {"OuterWallEast", {hi, lo + 1}, {0, 1}, 2 * kHalfArena}};
  const Sprite* sprite = SpriteLibrary::Get("OuterWall");
  for (const Side& s : sides) {
    GameObject& side = scene.CreateObject(s.name, &wall);
    side.SetTag(tags::kWall);
    side.SetLayer(LayerIndex(layers::kWall));
    side.SetLocalPosition(s.from);
    BoxColliderDef box;
    Vec2 span = s.step * float(s.cells);
    box.size = Vec2(s.step.x != 0 ? span.x : 1, s.step.y != 0 ? span.y : 1);
    box.offset = box.size * 0.5f;
    side.Add<BoxCollider>(box);
    for (int i = 0; i < s.cells; i++) {
      GameObject& cell = scene.CreateObject("OuterWallTile", &side);
      cell.SetLocalPosition(s.step * float(i));
      SpriteRenderer& sr = cell.Add<SpriteRenderer>();
      sr.sprite = sprite;
      sr.SetSortingLayer(sorting::kActors);
    }
  }
}

UIText& Label(Scene& scene, GameObject& parent, const char* name, std::string_view text, Vec2 anchor, Vec2 pivot,
              Vec2 at, Vec2 size, int scale, TextAlign align) {
  GameObject& o = scene.CreateObject(name, &parent);
  o.Add<UIRect>().Anchor(anchor, pivot, at, size);
  UIText& t = o.Add<UIText>();
  t.scale = scale;
  t.align = align;
  t.SetText(text);
  return t;
}

// The HUD's frame: a canvas with the health and armour corner (its labels are filled by
// the health display) and the on-screen pause button, away from the sticks.
GameObject& AddHud(Scene& scene) {
  GameObject& hud = scene.CreateObject("HUD");
  hud.Add<UICanvas>().sortOrder = 0;
  hud.Add<UIRect>().Stretch();

  GameObject& health = scene.CreateObject("HealthHud", &hud);
  health.Add<UIRect>().Anchor({0, 0}, {0, 0}, {12, 12}, {180, 52});
  health.Add<HealthController>();
  health.Add<UIImage>().color = Color(0.05f, 0.07f, 0.1f, 0.55f);
  Label(scene, health, "HealthText", "100", {0, 0}, {0, 0}, {8, 4}, {164, 22}, 2, TextAlign::Left).color =
      Color(0.45f, 1, 0.55f, 1);
  Label(scene, health, "ArmorText", "0", {0, 0}, {0, 0}, {8, 27}, {164, 22}, 2, TextAlign::Left).color =
      Color(0.45f, 0.7f, 1, 1);

  GameObject& button = scene.CreateObject("PauseButton", &hud);
  button.Add<UIRect>().Anchor({1, 0}, {1, 0}, {-12, 64}, {44, 44});
  button.Add<UIImage>().color = Color(0.1f, 0.13f, 0.18f, 0.8f);
  PauseButton& pause = button.Add<PauseButton>();
  UIButton& b = button.Add<UIButton>();
  Ref<PauseButton> ref(&pause);
  b.onClick = [ref] {
    if (PauseButton* p = ref.Get()) p->PauseGame();
  };
  Label(scene, button, "PauseLabel", "II", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {44, 44}, 3, TextAlign::Center);
  return hud;
}

void AddPauseMenu(Scene& scene) {
  GameObject& root = scene.CreateObject("PauseMenuController");
  root.Add<UICanvas>().sortOrder = 50;
  root.Add<UIRect>().Stretch();
  PauseMenuController& menu = root.Add<PauseMenuController>();
  if (Engine* e = Engine::current()) menu.mix = &e->mixer();

  GameObject& panel = scene.CreateObject("PauseMenu", &root);
  panel.Add<UIRect>().Stretch();
  panel.Add<UIImage>().color = Color(0.02f, 0.03f, 0.06f, 0.7f);
  // No cancel hook here: Escape is the "Pause" action too, and the vehicle's controls
  // already flip the pause with it (a second flip in the same frame would undo it).
  panel.Add<UICanvasGroup>();
  Ref<PauseMenuController> ref(&menu);
  Label(scene, panel, "PausedTitle", "PAUSED", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {320, 48}, 5,
        TextAlign::Center);

  GameObject& resume = scene.CreateObject("ResumeButton", &panel);
  resume.Add<UIRect>().Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {220, 44});
  resume.Add<UIImage>().color = Color(0.12f, 0.3f, 0.34f, 1);
  UIButton& b = resume.Add<UIButton>();
  b.onClick = [ref] {
    if (PauseMenuController* m = ref.Get()) m->UnpauseGame();
  };
  menu.resumeButton = resume.handle();
  Label(scene, resume, "ResumeLabel", "RESUME", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {220, 44}, 2,
        TextAlign::Center);
  AddPauseMenuExits(scene, root);  // quit to menu, controls, pause on focus loss
}

}  // namespace

void SetUpPhysicsLayers() {
  // Index 2 is the engine's layer that default queries skip.
  PhysicsLayers::Set({std::string(layers::kDefault), "TransparentFX", std::string(layers::kIgnoreRaycast),
                      std::string(layers::kPlayer), std::string(layers::kPlayerShot), std::string(layers::kEnemy),
                      std::string(layers::kEnemyShot), std::string(layers::kWall), std::string(layers::kHazard),
                      std::string(layers::kPickup), std::string(layers::kSplitter), std::string(layers::kEffect),
                      std::string(layers::kPlayerArea)});
  const int player = LayerIndex(layers::kPlayer), shot = LayerIndex(layers::kPlayerShot), enemy = LayerIndex(layers::kEnemy),
            enemyShot = LayerIndex(layers::kEnemyShot), wall = LayerIndex(layers::kWall), hazard = LayerIndex(layers::kHazard),
            pickup = LayerIndex(layers::kPickup), splitter = LayerIndex(layers::kSplitter), effect = LayerIndex(layers::kEffect),
            area = LayerIndex(layers::kPlayerArea), ignore = kIgnoreRaycastLayer;
  const int game[] = {0, player, shot, enemy, enemyShot, wall, hazard, pickup, splitter, effect, area, ignore};
  // Start from nothing and name what meets what.
  for (int a : game)
    for (int b : game) PhysicsLayers::SetCollides(a, b, false);
  auto meet = [](int a, std::initializer_list<int> others) {
    for (int b : others) PhysicsLayers::SetCollides(a, b, true);
  };
  // Objects left on the default layer meet every body, as they would without layers.
  meet(0, {0, player, shot, enemy, enemyShot, wall, hazard, pickup, splitter, area});
  meet(player, {enemy, enemyShot, wall, hazard, pickup});
  meet(shot, {enemy, wall, splitter});  // the player's shots pass their own vehicle and each other
  meet(enemy, {enemy, wall, hazard, area});
  meet(enemyShot, {wall, area});          // the shield stops enemy fire
  meet(area, {wall});                     // the grinder wears down walls too
  (void)effect;  // effects meet nothing
}

void SetUpSortingLayers() {
  SortingLayers::Set({std::string(sorting::kBottomLayer), std::string(sorting::kNextTilesLayer),
                      std::string(sorting::kGround), std::string(sorting::kActors), std::string(sorting::kShots),
                      std::string(sorting::kEffects), std::string(sorting::kOverlay)});
}

GameObject& AddSpine(Scene& scene, GameObject** hudOut) {
  SetUpPhysicsLayers();
  SetUpSortingLayers();
  RegisterSpineTemplates();
  AddPools(scene);
  AddMusic(scene);
  AddOuterWall(scene);

  GameObject& player = *scene.Instantiate("Player");
  player.SetLocalPosition(Vec2(0.5f, 0.5f));
  const std::string& give = LaunchOptions::current().give;
  if (std::optional<PickupType> p = GunPickup(give))
    if (GameObject* turret = player.FindChild("PlayerTurret")) turret->Add<GiveWeaponOnStart>().pickup = *p;

  GameObject& hud = AddHud(scene);
  AddPauseMenu(scene);
  scene.CreateObject("EventSystem").Add<EventSystem>();

  if (Engine* e = Engine::current()) {
    CameraSystem& cam = e->camera();
    cam.SetBounds(Vec2(-kHalfArena - 1.0f, -kHalfArena - 1.0f), Vec2(kHalfArena + 1.0f, kHalfArena + 1.0f));
    cam.SetTarget(player.handle(), true);
  }
  if (hudOut) *hudOut = &hud;
  return player;
}

void BuildMainScene(Scene& scene) {
  GameObject* hud = nullptr;
  AddSpine(scene, &hud);
  AddArena(scene, hud);
  AddLoop(scene, hud, LaunchOptions::current().bot);
}

void BuildSandboxScene(Scene& scene) {
  AddSpine(scene);
  // Splitters to try shots and beams against: a laser fired right from the start lights
  // the first, whose straight beam lights the second, whose side beams light two more.
  // The vehicle starts at the centre of cell (0, 0), so the chain runs along y = 0.5.
  const Vec2 spots[] = {{5.5f, 0.5f}, {12.5f, 0.5f}, {17.5f, 5.5f}, {17.5f, -4.5f},
                        {-6.5f, 8.5f}, {-10.5f, -6.5f}, {0.5f, -11.5f}};
  for (Vec2 at : spots) {
    GameObject* t = scene.Instantiate("Tower");
    t->SetLocalPosition(at - Vec2(0.5f, 0.5f));  // the root sits on the cell's corner
  }
  // The floor, so the sandbox reads like the arena.
  const Sprite* floor = SpriteLibrary::Get("Floor");
  GameObject& arena = scene.CreateObject("Arena");
  for (int x = -kHalfArena; x < kHalfArena; x++)
    for (int y = -kHalfArena; y < kHalfArena; y++) {
      GameObject& cell = scene.CreateObject("Floor", &arena);
      cell.SetLocalPosition(Vec2(float(x), float(y)));
      SpriteRenderer& sr = cell.Add<SpriteRenderer>();
      sr.sprite = floor;
      sr.SetSortingLayer(sorting::kBottomLayer);
    }
}

void FillSpineReport(nlohmann::json& report) {
  if (PlayerController* p = PlayerController::playerInstance) {
    Vec2 at = p->gameObject().position2();
    report["player"] = {{"x", at.x}, {"y", at.y}, {"health", p->health}, {"armor", p->armor}, {"alive", !p->isDead}};
  }
  nlohmann::json pools = nlohmann::json::object();
  if (ObjectPool* pool = ObjectPool::current)
    for (size_t i = 0; i < pool->objectPrefabs.size(); i++)
      if (const Template* t = pool->objectPrefabs[i]; t && !pools.contains(t->name))
        pools[t->name] = pool->CopyCount(t->name);
  if (SoundPool* pool = SoundPool::current)
    for (const Template* t : pool->objectPrefabs)
      if (t && !pools.contains(t->name)) pools[t->name] = pool->CopyCount(t->name);
  report["pools"] = pools;
}

}  // namespace lf::content
