#include "content/scenes/main.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "arena/game_board.h"
#include "arena/layer_file.h"
#include "arena/level_text_controller.h"
#include "content/layer_setup.h"
#include "content/scenes/menu.h"
#include "content/sound/sounds.h"
#include "content/templates/arena.h"
#include "content/templates/effects.h"
#include "content/templates/enemies.h"
#include "content/templates/kit.h"
#include "content/templates/player.h"
#include "content/templates/pools.h"
#include "content/templates/swarms.h"
#include "content/templates/weapons.h"
#include "content/ui_kit.h"
#include "core/enemy_record.h"
#include "core/comfort_options.h"
#include "core/launch_options.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/ui.h"
#include "menus/demo_mode.h"
#include "menus/first_game_hint.h"
#include "menus/pause_menu.h"
#include "pickups/grinder.h"
#include "pickups/power_ups.h"
#include "autopilot/autopilot.h"
#include "player/health_controller.h"
#include "menus/daily_panel.h"
#include "menus/screens.h"
#include "runs/replay_bar.h"
#include "runs/run_watcher.h"
#include "runs/runs.h"
#include "player/player_controller.h"
#include "weapons/gun_controller.h"

namespace lf::content {

namespace {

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

/// Keeps a backing plate under a fading label: the plate comes up twice as fast as the
/// text and goes with it, so whenever the words show they show on the plate. With reduced
/// flashing a steady copy of the words stands on a steady plate for the whole announcement
/// (until the label has stayed out for a quarter of a second), so nothing blinks.
class PlateUnderText : public Component {
  LF_COMPONENT(PlateUnderText)

 public:
  Ref<UIText> text;
  Ref<UIImage> image;
  Ref<UIText> steadyCopy;  ///< drawn between the plate and the label
  Color plate = ui::kPlate;
  void OnUpdate() override {
    UIText* t = text.Get();
    UIImage* i = image.Get();
    if (!t || !i) return;
    if (t->color.a > 0) sinceShown_ = 0;
    else sinceShown_ += Time::unscaledDeltaTime();
    float a = std::min(1.0f, 2 * t->color.a);
    bool steady = ComfortOptions::reducedFlashing && sinceShown_ < 0.25f;
    if (steady) a = 1;
    Color c = plate;
    c.a = plate.a * a;
    i->color = c;
    if (UIText* copy = steadyCopy.Get()) {
      copy->SetText(t->text());
      copy->color.a = steady ? 1.0f : 0.0f;
    }
  }

 private:
  float sinceShown_ = 1;
};

std::optional<PickupType> GunPickup(std::string_view name) {
  std::optional<Guns> g = GunsFromName(name);
  return g ? PickupOfGun(*g) : std::nullopt;
}

// The most copies of a pooled template the game ever makes. Long autopilot runs over
// every layer with every weapon (an hour each, several seeds) stay at or under half of
// these; an enemy kind's most is its record's, and every template not listed gets the pool's default. A full pool hands
// out nothing, so no layer file can fill the scene: a spawner with no copy left waits.
struct PoolLimit {
  const char* name;
  size_t most;
};
constexpr size_t kMostCopiesOfOthers = 64;
// A tri-shot machine gun keeps about 80 shots in the air, a flamer more.
constexpr size_t kMostCopiesOfAShot = 256;
constexpr PoolLimit kPoolLimits[] = {
    {"TileSpawnEffect", size_t(GameBoard::width* GameBoard::height)},  // one per arena cell
    {"TileDeathParticle", 1024},  // a retiring layer's walls all crumble at once (220 seen)
    {"Splatter", 640},            // splats fade over 100 s (309 seen)
    {"ShotHit", 128},             // 56 seen
    {"BloodParticles", 128},      // 40 seen
    {"EnemyBullet", 128},         // 34 seen
};
constexpr PoolLimit kSoundLimits[] = {
    {"Impact", 128},      // 54 seen
    {"BloodSplat", 128},  // 40 seen
};

template <class Pool, size_t N>
void SetLimits(Pool& pool, const PoolLimit (&limits)[N]) {
  pool.defaultMaxCopies = kMostCopiesOfOthers;
  pool.maxCopies.assign(pool.objectPrefabs.size(), 0);
  for (size_t i = 0; i < pool.objectPrefabs.size(); i++) {
    const Template* t = pool.objectPrefabs[i];
    if (!t) continue;
    if (Weapons().FindProjectile(t->name)) pool.maxCopies[i] = kMostCopiesOfAShot;
    if (const EnemyRecord* r = FindEnemyRecord(t->name); r && r->pool.most) pool.maxCopies[i] = r->pool.most;
    for (const PoolLimit& l : limits)
      if (t->name == l.name) pool.maxCopies[i] = l.most;
  }
}

void AddPools(Scene& scene) {
  GameObject& objects = scene.CreateObject("ObjectPool");
  ObjectPool& pool = objects.Add<ObjectPool>();
  // The lists come from the recycling and the names are visited, not copied: a restart
  // builds its pools in the memory of the last game's.
  auto& prefabs = pool.objectPrefabs;
  ForEachPooledTemplate([&prefabs](const Template* t) { prefabs.push_back(t); });
  for (const Template* t : pool.objectPrefabs) pool.prefill.push_back(t ? PoolPrefill(t->name) : 0);
  SetLimits(pool, kPoolLimits);

  GameObject& sounds = scene.CreateObject("SoundPool");
  SoundPool& soundPool = sounds.Add<SoundPool>();
  ForEachSoundTemplate([&soundPool](const Template* t) { soundPool.objectPrefabs.push_back(t); });
  for (const Template* t : soundPool.objectPrefabs) soundPool.prefill.push_back(t ? SoundPrefill(t->name) : 0);
  SetLimits(soundPool, kSoundLimits);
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

// The HUD's frame: a canvas with the health and armour corner (its labels are filled by
// the health display) and the on-screen pause button, away from the sticks.
GameObject& AddHud(Scene& scene) {
  GameObject& hud = scene.CreateObject("HUD");
  hud.Add<UICanvas>().sortOrder = 0;
  hud.Add<UIRect>().Stretch();

  // Each number with its name before it, so neither colour alone says which is which. The
  // corners start under the layer timer, which has the top edge to itself on every canvas.
  const int caption = ui::Metrics().text;
  GameObject& health = ui::Panel(hud, "HealthHud", ui::Pinned({0, 0}, {12, 28}, {170, 52}), ui::kPlate);
  health.Add<HealthController>();
  ui::Label(health, "HealthCaption", "HEALTH", ui::Pinned({0, 0}, {8, 4}, {84, 22}), caption, ui::kDim,
            TextAlign::Left);
  ui::Label(health, "HealthText", "100", ui::Pinned({0, 0}, {96, 4}, {68, 22}), 2, ui::kHealth, TextAlign::Left);
  ui::Label(health, "ArmorCaption", "ARMOR", ui::Pinned({0, 0}, {8, 27}, {84, 22}), caption, ui::kDim, TextAlign::Left);
  ui::Label(health, "ArmorText", "0", ui::Pinned({0, 0}, {96, 27}, {68, 22}), 2, ui::kArmor, TextAlign::Left);

  UIButton& b = ui::Button(hud, "PauseButton", "II", ui::Pinned({1, 0}, {-12, 84}, ui::Target({44, 44})), nullptr, 3);
  b.navigable = false;  // for fingers and the mouse: the keys have their own pause
  PauseButton& pause = b.gameObject().Add<PauseButton>();
  Ref<PauseButton> ref(&pause);
  b.onClick = [ref] {
    if (PauseButton* p = ref.Get()) p->PauseGame();
  };
  return hud;
}

void AddPauseMenu(Scene& scene) {
  GameObject& root = ui::Canvas("PauseMenuController", nullptr, 50, false);
  PauseMenuController& menu = root.Add<PauseMenuController>();
  if (Engine* e = Engine::current()) menu.mix = &e->mixer();

  GameObject& panel = ui::Panel(root, "PauseMenu", {}, ui::kVeil);
  panel.Get<UIRect>()->Stretch();
  Ref<PauseMenuController> ref(&menu);
  // Back (a pad's B) resumes. Escape is the "Pause" action too, and the vehicle's controls
  // already flip the pause with it: a second flip in the same frame would undo it.
  panel.Add<UICanvasGroup>().onCancel = [ref] {
    Input* in = Input::current();
    if (in && in->GetButtonDown(Input::Action("Pause"))) return;
    if (PauseMenuController* m = ref.Get()) m->UnpauseGame();
  };
  // The title and the buttons on a window of their own: nothing of the arena's HUD (the
  // layer's banner) shows through behind them.
  const Vec2 buttonSize = PauseMenuButtonSize();
  const float top = PauseMenuRowY(-1) - 44, bottom = PauseMenuRowY(3) + buttonSize.y / 2 + 14;
  ui::Panel(panel, "PauseWindow",
            ui::Centred({0.5f, 0.5f}, {0, (top + bottom) / 2}, {buttonSize.x + 80, bottom - top}));
  ui::Label(panel, "PausedTitle", "PAUSED", ui::Centred({0.5f, 0.5f}, {0, PauseMenuRowY(-1)}, {320, 48}), 5);
  const ui::Spot resumeAt = ui::Centred({0.5f, 0.5f}, {0, PauseMenuRowY(0)}, buttonSize);
  UIButton& resume = ui::Button(panel, "ResumeButton", "RESUME", resumeAt, [ref] {
    if (PauseMenuController* m = ref.Get()) m->UnpauseGame();
  });
  menu.resumeButton = resume.gameObject().handle();
  AddPauseMenuExits(scene, root);  // quit to menu, controls, pause on focus loss
}

// The game loop's pieces: the dropper, the shield, and under `hud` the score, the
// power-up bars and the game-over overlay; with `bot` the autopilot too. Runs after the
// vehicle exists.
namespace {

// The controls, once, for a first game: low on the screen, clear of the HUD's corners.
void AddFirstGameHint(GameObject& hud, bool bot) {
  const Vec2 canvas = Engine::current() ? Engine::current()->renderer().canvasSize() : Vec2(1280, 720);
  // Wide canvases take the controls on one line, narrow ones on two (the text is never small).
  const bool wide = canvas.x >= 1000;
  const int scale = 2;
  const Vec2 size = wide ? Vec2(900, 64) : Vec2(600, 84);
  FirstGameHint& hint = hud.Add<FirstGameHint>();
  hint.hidden = bot || DemoMode::active() || Runs::playingBack();  // no controls to learn in a run being watched
  hint.twoLines = !wide;
  UIButton& panel = ui::Button(hud, "FirstGameHint", "", ui::Centred({0.5f, 0.8f}, {0, 0}, ui::Target(size)), nullptr);
  panel.navigable = false;
  panel.normalColor = panel.highlightedColor = panel.pressedColor = ui::kWindow;
  panel.focusFrameColor = ui::kAccent;
  panel.gameObject().Get<UIImage>()->color = Color::White();
  Ref<FirstGameHint> ref(&hint);
  panel.onClick = [ref] {
    if (FirstGameHint* h = ref.Get()) h->Dismiss();
  };
  hint.panel = panel.gameObject().handle();
  hint.controlsText =
      &ui::Label(panel.gameObject(), "HintControls", "",
                 ui::Centred({0.5f, 0.5f}, {0, wide ? -size.y / 5 : -12}, {size.x - 16, wide ? size.y / 2 : 44}), scale,
                 ui::kText);
  hint.dismissText =
      &ui::Label(panel.gameObject(), "HintDismiss", "",
                 ui::Centred({0.5f, 0.5f}, {0, wide ? size.y / 4 : 26}, {size.x - 16, wide ? size.y / 3 : 18}), scale,
                 ui::kAccent);
}

}  // namespace

void AddLoop(Scene& scene, GameObject* hud, bool bot) {
  scene.Instantiate("PickupDropper");
  scene.Instantiate("Shield");
  // The score and combo sit on a plate: the wall's hazard stripe runs behind that corner.
  ui::Panel(*hud, "ScoreHudPlate", ui::Pinned({1, 0}, {-60, 26}, {284, 68}), ui::kPlate);
  scene.Instantiate("ScoreHud", hud);
  GameObject* hub = scene.Instantiate("PowerUpHub", hud);
  scene.Instantiate("GameOverOverlay", hud);
  AddFirstGameHint(*hud, bot);
  if (bot) {
    Autopilot& pilot = scene.CreateObject("Autopilot").Add<Autopilot>();
    pilot.skill = LaunchOptions::current().botSkill;
    // It leads its targets by each weapon's projectile speed; a beam needs no lead.
    const WeaponData& weapons = Weapons();
    for (int g = 0; g < kGunsCount; g++) {
      const GunData* gun = weapons.Find(Guns(g));
      const ProjectileData* shot = gun ? weapons.FindProjectile(gun->projectileName) : nullptr;
      if (shot) pilot.shotSpeeds[size_t(g)] = shot->kind == ProjectileData::Kind::Laser ? 0 : shot->moveSpeed;
    }
  }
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

}  // namespace

GameObject& AddSpine(Scene& scene, GameObject** hudOut) {
  SetUpPhysicsLayers();
  SetUpSortingLayers();
  RegisterWeaponTemplates();
  RegisterSplitterTemplate();
  RegisterPlayerTemplate();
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

void AddArena(Scene& scene, GameObject* hud) {
  GameObject& arena = scene.CreateObject("Arena");
  for (int x = -GameBoard::width / 2; x < GameBoard::width / 2; x++)
    for (int y = -GameBoard::height / 2; y < GameBoard::height / 2; y++) {
      GameObject& cell = scene.CreateObject("Floor", &arena);
      cell.SetLocalPosition(Vec2(float(x), float(y)));
      AddSprite(cell, "Floor", sorting::kBottomLayer, 0);
    }

  GameObject& container = scene.CreateObject("SpawnEffectContainer");
  container.SetLayer(kIgnoreRaycastLayer);
  container.Add<CompositeCollider>();

  GameObject& boardObject = scene.CreateObject("GameBoard");
  GameBoard& board = boardObject.Add<GameBoard>();
  board.arena = arena.handle();
  board.SpawnEffectContainer = container.handle();
  board.boardLayers.assign(LoadedLayerSet().boardLayers.begin(), LoadedLayerSet().boardLayers.end());
  board.bossLayers.assign(LoadedLayerSet().bossLayers.begin(), LoadedLayerSet().bossLayers.end());
  // One layer file tried out alone: every layer is it, a boss layer each time if it is one.
  if (const std::string& only = LaunchOptions::current().onlyLayer; !only.empty()) {
    if (const LayerTemplate* layer = FindLayerFile(only)) {
      board.boardLayers = board.bossLayers = {layer};
      board.levelsBetweenBosses = layer->isBoss ? 1 : std::numeric_limits<int>::max();
    }
  }

  if (!hud) {
    hud = &scene.CreateObject("ArenaHud");
    hud->Add<UICanvas>();
  }
  // The layer timer along the top edge, out of the play area's centre, named and backed.
  ui::Panel(*hud, "LevelTimerPlate", ui::Centred({0.5f, 0}, {-66, 11}, {392, 20}), ui::kPlate);
  ui::Label(*hud, "LevelTimerCaption", "NEXT LAYER", ui::Centred({0.5f, 0}, {-190, 11}, {128, 16}), ui::Metrics().text,
            ui::kDim, TextAlign::Right);
  GameObject& frame =
      ui::Image(*hud, "LevelTimerFrame", ui::Pinned({0.5f, 0}, {0, 4}, {240, 10}), "HudBarFrame").gameObject();
  UIImage& fill = ui::Image(frame, "LevelTimerBar", ui::Pinned({0, 0.5f}, {2, 0}, {236, 6}), "HudBarFill");
  fill.color = Color(1.0f, 0.62f, 0.2f, 1);
  fill.gameObject().Add<LevelTimer>();

  // The banner: the coming layer's name, large and centred, with the boss sign beside it,
  // on a plate that comes up ahead of the name, so the name reads over any floor.
  UIImage& bannerPlate =
      *ui::Panel(*hud, "LevelTextPlate", ui::Centred({0.5f, 0.3f}, {0, 0}, {460, 52}), Color::Clear()).Get<UIImage>();
  UIText& steadyName =
      ui::Label(*hud, "LevelTextSteady", "", ui::Centred({0.5f, 0.3f}, {0, 0}, {420, 40}), 4, Color(1, 1, 1, 0));
  UIText& label = ui::Label(*hud, "LevelText", "", ui::Centred({0.5f, 0.3f}, {0, 0}, {420, 40}), 4, Color::Clear());
  GameObject& banner = label.gameObject();
  LevelTextController& text = banner.Add<LevelTextController>();
  GameObject& boss =
      ui::Image(banner, "BossIndicator", {{0.5f, 1}, {0.5f, 0}, {0, 6}, {36, 36}}, "BossIndicator").gameObject();
  boss.SetActive(false);
  text.bossIndicator = boss.handle();
  PlateUnderText& plate = bannerPlate.gameObject().Add<PlateUnderText>();
  plate.text = &label;
  plate.image = &bannerPlate;
  plate.steadyCopy = &steadyName;
}

namespace {
void AddReplayBar(Scene& scene) {
  GameObject& root = ui::Canvas("ReplayBar", nullptr, 70, false);
  ReplayBar& bar = root.Add<ReplayBar>();
  bar.width = 480;
  // Laid out for the kit's smallest text: two lines under the track, inside the plate.
  const ui::LayoutMetrics& m = ui::Metrics();
  const float lines = 2 * m.textHeight + 4;
  GameObject& plate =
      ui::Panel(root, "ReplayBarPlate", ui::Centred({0.5f, 1}, {0, -8 - (lines + 20) / 2}, {500, lines + 20}));
  GameObject& track = ui::Panel(plate, "ReplayTrack", ui::Centred({0.5f, 0}, {0, 8}, {480, 6}), ui::kDim);
  GameObject& fill = ui::Panel(track, "ReplayFill", ui::Pinned({0, 0.5f}, {0, 0}, {0, 6}), ui::kAccent);
  bar.fill = fill.Get<UIRect>();
  for (int i = 0; i < ReplayBar::kMarks; i++) {
    GameObject& mark =
        ui::Panel(track, "LayerMark" + std::to_string(i), ui::Centred({0, 0.5f}, {0, 0}, {2, 12}), ui::kGold);
    mark.SetActive(false);
    bar.marks[size_t(i)] = mark.Get<UIRect>();
  }
  bar.label = &ui::Label(plate, "ReplayText", "", ui::Pinned({0.5f, 1}, {0, -4}, {480, lines}), m.text, ui::kText,
                         TextAlign::Left);
  // Down the right edge, for a finger or the mouse: pause or play, the next speed, back. The
  // viewer reads the taps itself (the UI follows the recorded game's pointer), so they do
  // nothing else.
  const Vec2 size = ui::Target({96, 30});
  const char* labels[] = {"PAUSE", "SPEED", "BACK"};
  for (int i = 0; i < 3; i++) {
    const ui::Spot at = ui::Centred({1, 0.5f}, {-12 - size.x / 2, (float(i) - 1) * (size.y + 12)}, size);
    UIButton& b = ui::Button(root, std::string("Replay") + labels[i] + "Button", labels[i], at, nullptr);
    b.navigable = false;  // the keys have their own
    bar.buttons[size_t(i)] = &b;
    if (i == 0) bar.playLabel = ui::ButtonLabel(b);
  }
  (void)scene;
}
}  // namespace

void BuildMainScene(Scene& scene) {
  // Before anything in the scene draws a number: the seed and the recording start here.
  Runs::BeginGame();
  Screens::Show(Runs::playingBack() ? Screen::Replay : Screen::None);
  if (!Runs::playingBack() && !DemoMode::active() && !Runs::gameDaily().empty())
    DailyPanel::CountAttempt(Runs::gameDaily());
  scene.CreateObject("RunWatcher").Add<RunWatcher>();
  // Watching in a window: the replay's bar over the game (never headless, where a frame
  // saved as a picture must be the recorded game's own).
  if (Runs::playingBack() && !LaunchOptions::current().headless) AddReplayBar(scene);
  GameObject* hud = nullptr;
  AddSpine(scene, &hud);
  AddArena(scene, hud);
  AddLoop(scene, hud, LaunchOptions::current().bot);
}

void FillSpineReport(nlohmann::json& report) {
  if (PlayerController* p = PlayerController::current) {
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
