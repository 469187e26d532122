/*
 * Builds a scene where engine features can be seen and heard side by side: sprite sorting,
 * particle hits, animation events, wall tiles and mixer voices. BuildSandboxScene prepares the
 * layers and the camera, then each Add function places its own station, independent of the others.
 * Afterwards HitCounter and EventFlash react to callbacks and write to a label they hold as a raw
 * pointer, while WallBuilder runs an endless routine. The panel's callbacks hold references to
 * components too, so those labels and sources must live as long as whatever uses them.
 */
#include "content/scenes/sandbox.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "content/layer_setup.h"
#include "content/sound/sounds.h"
#include "content/ui_kit.h"
#include "core/messages.h"
#include "core/types.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/tilemap/wall_tile.h"
#include "engine/ui/ui.h"

namespace lf::content {

namespace {

// Counts the particles that reach its target and shows the number above it.
class HitCounter : public Component {
  LF_COMPONENT(HitCounter)
 public:
  TextRenderer* label = nullptr;
  int hits = 0;
  void OnParticleCollision(GameObject&) override {
    hits++;
    // Hits are counted even without a label. The longest int still fits the 32 bytes below.
    if (label) {
      char text[32];
      std::snprintf(text, sizeof text, "HITS %d", hits);
      label->SetText(text);
    }
  }
};

// Flashes a label each time the animation's event fires.
class EventFlash : public Component {
  LF_COMPONENT(EventFlash)
 public:
  // The clip in AddAnimationDemo carries kBlink's name as its event, and this entry leads that
  // name to Blink; both sides must use the same message.
  static void RegisterMessages(MessageTable<EventFlash>& m) { m.On(msg::kBlink, &EventFlash::Blink); }
  TextRenderer* label = nullptr;
  int blinks = 0;
  void Blink() {
    blinks++;
    if (label) {
      char text[32];
      std::snprintf(text, sizeof text, "EVENT %d", blinks);
      label->SetText(text);
      label->color = Color{1, 0.8f, 0.3f, 1};
    }
  }
  void OnUpdate() override {
    // Each step starts from the current colour, so the fade is quick at first and then slows: at
    // 60 frames a second the factor is 0.05, a twentieth of the remaining gap per frame. A new
    // Blink simply starts it again from orange.
    if (label) label->color = Color::Lerp(label->color, Color{0.6f, 0.7f, 0.8f, 1}, Time::deltaTime() * 3);
  }
};

// Builds a little wall one tile at a time, then breaks it again, over and over.
class WallBuilder : public Component {
  LF_COMPONENT(WallBuilder)
 public:
  // One round lasts about 4.5 seconds: 10 tiles at 0.2, a pause of 0.6, 10 removals at 0.15 and a
  // pause of 0.4. The loop has no exit, so it relies on the waits to hand control back to the
  // engine.
  Routine Cycle() {
    static constexpr std::array<TileCell, 10> kShape = {
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {3, 0}, {4, 0}}};
    for (;;) {
      for (TileCell c : kShape) {
        GameObject& tile = gameObject().scene().CreateObject("WallTile", &gameObject());
        tile.SetLocalPosition(Vec2{float(c.x), float(c.y)});
        SpriteRenderer& sr = tile.Add<SpriteRenderer>();
        sr.SetSortingLayer(sorting::kActors);
        tile.Add<WallTile>();
        co_await WaitSeconds(0.2f);
      }
      co_await WaitSeconds(0.6f);
      // Walks the shape backwards, last tile first. The test runs before the decrement, so the
      // body sees 9 down to 0 and the unsigned index is never used after wrapping.
      for (size_t i = kShape.size(); i-- > 0;) {
        // Tiles are looked up by cell rather than kept as pointers across the waits; a cell that
        // is already empty is passed over.
        if (WallTile* t = WallTile::At(gameObject().scene(), {cellX + kShape[i].x, cellY + kShape[i].y}))
          Send(&t->gameObject(), msg::kDestroyTile);
        co_await WaitSeconds(0.15f);
      }
      co_await WaitSeconds(0.4f);
    }
  }
  // The cell of the builder's own position. Tiles are placed relative to the object but looked up
  // by scene cell, so the two must agree: with the builder at (-9, -4), shape cell (2, 1) is found
  // at (-7, -3).
  int cellX = 0, cellY = 0;
  void OnStart() override { StartRoutine("Cycle", Cycle()); }
};

TextRenderer& WorldLabel(Scene& scene, std::string_view text, Vec2 at, Color color = {0.7f, 0.8f, 0.9f, 1}) {
  GameObject& o = scene.CreateObject("Label");
  o.SetPosition(at);
  TextRenderer& t = o.Add<TextRenderer>();
  t.SetText(text);
  t.color = color;
  t.scale = 1.0f;
  t.SetSortingLayer(sorting::kOverlay);
  return t;
}

// The order is narrowed to 16 bits, so keep it within -32768 to 32767.
SpriteRenderer& Place(Scene& scene, std::string_view name, std::string_view sprite, Vec2 at, std::string_view layer,
                      int order = 0) {
  GameObject& o = scene.CreateObject(name);
  o.SetPosition(at);
  SpriteRenderer& sr = o.Add<SpriteRenderer>();
  sr.sprite = SpriteLibrary::Get(sprite);
  sr.SetSortingLayer(layer);
  sr.order = int16_t(order);
  return sr;
}

void AddSortingDemo(Scene& scene) {
  // Three overlapping sprites: the later layer wins whatever the order; within a layer, order.
  Place(scene, "Ground", "Pickup_HealthLarge", {-9.0f, 5.0f}, sorting::kGround, 50);
  Place(scene, "ActorLow", "Pickup_ArmorLarge", {-8.5f, 5.3f}, sorting::kActors, -5);
  // Same layer as ActorLow, so order decides: 5 draws over -5. The half-unit steps between the
  // sprites keep them overlapping, without which the sorting would not show.
  Place(scene, "ActorHigh", "Pickup_Laser", {-8.0f, 5.6f}, sorting::kActors, 5);
  SpriteRenderer& tinted = Place(scene, "Tinted", "PlayerBody", {-6.0f, 5.3f}, sorting::kActors);
  tinted.color = Color{1, 0.3f, 0.3f, 1};
  SpriteRenderer& turned = Place(scene, "Turned", "PlayerTurret_Laser", {-4.5f, 5.3f}, sorting::kActors);
  turned.gameObject().SetRotation(90);
  WorldLabel(scene, "LAYERS TINT TURN", {-7.0f, 3.8f});
}

void AddParticleDemo(Scene& scene) {
  GameObject& target = scene.CreateObject("ParticleTarget");
  target.SetPosition(Vec2{2.0f, 5.0f});
  // With the box centred on the target, its near face is at x = 1.4, 3.4 units from the emitter.
  // The slowest particles cover 5 * 1.2 = 6 units in their lifetime, so they can still reach it;
  // keep that margin when changing speed, lifetime or distance.
  target.Add<BoxCollider>(BoxColliderDef{.size = {1.2f, 2.0f}});
  SpriteRenderer& sr = target.Add<SpriteRenderer>();
  sr.sprite = SpriteLibrary::Get("Splitter");
  sr.SetSortingLayer(sorting::kActors);

  GameObject& emitter = scene.CreateObject("Emitter");
  emitter.SetPosition(Vec2{-2.0f, 5.0f});
  emitter.SetRotation(HeadingOf({1, 0}));
  ParticleSystem& ps = emitter.Add<ParticleSystem>();
  ps.sprite = SpriteLibrary::Get("FlameBullet");
  ps.additive = true;
  ps.emissionRate = 40;
  ps.startSpeedMin = 5;
  ps.startSpeedMax = 7;
  ps.startLifetimeMin = ps.startLifetimeMax = 1.2f;
  ps.coneAngle = 12;
  ps.startSizeMin = 0.3f;
  ps.startSizeMax = 0.5f;
  ps.endSizeScale = 1.8f;
  ps.startColor = Color{1, 0.85f, 0.4f, 1};
  ps.endColor = Color{1, 0.2f, 0.1f, 0};
  ps.collidesWithWorld = true;
  // A particle is removed at its first hit, so it adds one to the count and no more.
  ps.killOnCollision = true;
  ps.SetSortingLayer(sorting::kEffects);
  // Sits on the emitter beside the ParticleSystem, not on the target that is struck.
  HitCounter& counter = emitter.Add<HitCounter>();
  counter.label = &WorldLabel(scene, "HITS 0", {2.0f, 6.8f});
  WorldLabel(scene, "PARTICLE HITS", {0.0f, 3.8f});
}

void AddAnimationDemo(Scene& scene) {
  // Built on the first call and kept until the program ends, because animators are given a bare
  // pointer to it. Later builds of the scene share the same controller.
  static std::unique_ptr<AnimatorController> controller;
  if (!controller) {
    controller = std::make_unique<AnimatorController>();
    AnimationClip walk = AnimationClip::FromSheet("Walk", SpriteLibrary::Get("Fodder"), 8, true);
    // Half the clip's own length keeps the event mid-walk if the sheet's frames change. It has to
    // be added before the clip is moved into the controller.
    walk.AddEvent(walk.Length() * 0.5f, std::string(msg::kBlink.name));
    controller->AddState("Walk", std::move(walk));
    controller->AddState("Plate", AnimationClip::FromSheet("Plate", SpriteLibrary::Get("HotPlate"), 6, true));
  }
  GameObject& o = scene.CreateObject("Animated");
  o.SetPosition(Vec2{7.0f, 5.0f});
  SpriteRenderer& sr = o.Add<SpriteRenderer>();
  sr.SetSortingLayer(sorting::kActors);
  o.Add<Animator>().SetController(controller.get());
  EventFlash& flash = o.Add<EventFlash>();
  flash.label = &WorldLabel(scene, "EVENT 0", {7.0f, 6.8f});
  WorldLabel(scene, "ANIMATOR", {7.0f, 3.8f});
}

void AddTileDemo(Scene& scene) {
  GameObject& builder = scene.CreateObject("WallBuilder");
  builder.SetPosition(Vec2{-9.0f, -4.0f});
  WallBuilder& b = builder.Add<WallBuilder>();
  b.cellX = -9;
  b.cellY = -4;
  WorldLabel(scene, "TILES BUILT AND BROKEN", {-7.0f, -5.4f});
}

void AddUi(Scene& scene) {
  GameObject& canvas = ui::Canvas("SandboxCanvas");
  ui::Label(canvas, "Title", "SANDBOX", {0.5f, 0.0f}, {0, 16}, {300, 20}, 2, ui::kAccent);
  GameObject& panel = ui::Panel(canvas, "VoicePanel", {1.0f, 0.5f}, {-90, 0}, {170, 350});
  ui::Label(panel, "VoicesTitle", "MIXER VOICES", {0.5f, 0.0f}, {0, 12}, {160, 14});

  // A button per mixer voice: each plays its clip through a source on the panel.
  static constexpr std::array<const char*, 8> kVoices = {
      "ShotBasic", "ShotLaser", "ShotRocket", "Explosion", "Impact", "HealthPickup", "RoomChangeWarning", "BossDeath1"};
  float y = 34;
  for (const char* voice : kVoices) {
    GameObject& holder = scene.CreateObject(voice, &panel);
    AudioSource& src = holder.Add<AudioSource>();
    src.clip = sound::Find(voice);
    // Capturing src by reference is sound after the loop step ends: it refers to the AudioSource
    // itself, which sits under the same panel as the button. With a source per voice, different
    // clips can overlap.
    ui::Button(panel, std::string(voice) + "Button", voice, {0.5f, 0.0f}, {0, y}, {150, 22}, [&src] { src.Play(); });
    y += 26;
  }
  GameObject& music = scene.CreateObject("Music", &panel);
  AudioSource& track = music.Add<AudioSource>();
  track.clip = &sound::Music();
  track.loop = true;
  track.bus = Bus::Music;
  ui::Button(panel, "MusicButton", "MUSIC ON/OFF", {0.5f, 0.0f}, {0, y}, {150, 22}, [&track] {
    // The track loops, so it counts as playing until stopped, which makes one button enough for
    // both.
    if (track.isPlaying()) track.Stop();
    else track.Play();
  });
  UIText& level = ui::Label(panel, "VolumeLabel", "EFFECTS 0 DB", {0.5f, 1.0f}, {0, -44}, {160, 14});
  ui::Slider(panel, "VolumeSlider", {0.5f, 1.0f}, {0, -24}, {140, 12}, [&level](float v) {
    // Turns the slider's linear value into decibels: 1 gives 0 dB and 0.5 about -6 dB. Zero is
    // handled apart, since its logarithm is minus infinity, and becomes -80 dB.
    float dB = v <= 0 ? -80.0f : 20.0f * std::log10(v);
    if (AudioMixer::current) AudioMixer::current->SetLevel("SoundVolume", dB);
    char text[32];
    std::snprintf(text, sizeof text, "EFFECTS %.0f DB", double(dB));
    level.SetText(text);
  });
  // Gives keyboard and pad a starting point. The name is the first voice plus the "Button" suffix
  // from the loop above, so it must follow any change to that list; if it is not found, no focus
  // is set here.
  if (EventSystem* events = canvas.Get<EventSystem>())
    if (GameObject* first = panel.FindChild("ShotBasicButton")) events->SetSelected(first->Get<UIButton>());
  ui::Label(canvas, "Hint", "ARROWS/PAD MOVE FOCUS  ENTER PRESSES", {0.5f, 1.0f}, {0, -12}, {400, 14});
}

void AddFloor(Scene& scene) {
  // Looked up once and shared by all 28 * 16 = 448 cells.
  const Sprite* floor = SpriteLibrary::Get("Floor");
  for (int y = -8; y < 8; y++)
    for (int x = -14; x < 14; x++) {
      GameObject& cell = scene.CreateObject("Floor");
      cell.SetPosition(Vec2{float(x), float(y)});
      SpriteRenderer& sr = cell.Add<SpriteRenderer>();
      sr.sprite = floor;
      sr.SetSortingLayer(sorting::kBottomLayer);
    }
}

}  // namespace

// An Engine must be current when this is called. Layers are set up first because the stations
// assign sorting layers and add a collider. Bounds are cleared before centring, so limits from an
// earlier scene do not hold the view away from the origin.
void BuildSandboxScene(Scene& scene) {
  SetUpSortingLayers();
  SetUpPhysicsLayers();
  Engine::current()->camera().ClearBounds();
  Engine::current()->camera().SetCenter({0, 0});
  AddFloor(scene);
  AddSortingDemo(scene);
  AddParticleDemo(scene);
  AddAnimationDemo(scene);
  AddTileDemo(scene);
  AddUi(scene);
}

}  // namespace lf::content
