#include "content/templates/arena.h"

#include "arena/game_board.h"
#include "arena/layer_controller.h"
#include "arena/layer_file.h"
#include "arena/level_text_controller.h"
#include "content/templates/kit.h"
#include "core/types.h"
#include "effects/animated_tile.h"
#include "effects/small_effects.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/tilemap/wall_tile.h"
#include "engine/ui/ui.h"
#include "hazards/hazards.h"
#include "hazards/wall_controller.h"
#include "weapons/laser.h"

namespace lf::content {

namespace {

// Cycles an animated sheet's frames in step with every other copy.
AnimatedTile& Animate(GameObject& o, float fps) {
  AnimatedTile& a = o.Add<AnimatedTile>();
  a.framesPerSecond = fps;
  return a;
}

// A box filling the cell whose lower-left corner is the object's position.
BoxCollider& AddCellBox(GameObject& o, float size, bool trigger) {
  BoxColliderDef def;
  def.size = Vec2(size, size);
  def.offset = Vec2(0.5f, 0.5f);
  def.isTrigger = trigger;
  return o.Add<BoxCollider>(def);
}

void BuildWall(GameObject& o) {
  o.SetTag(tags::kWall);
  o.SetLayer(LayerIndex(layers::kWall));
  AddSprite(o, "WallTile_0", sorting::kActors);
  AddCellBox(o, 1.0f, false);
  WallTile& tile = o.Add<WallTile>();
  WallController& wall = o.Add<WallController>();
  wall.tile = &tile;
  wall.sr = o.Get<SpriteRenderer>();
}

void BuildPit(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kHazard));
  AddSprite(o, "Pit", sorting::kBottomLayer, 1);
  // Smaller than the cell: what grazes the rim is not swallowed.
  AddCellBox(o, 0.7f, true);
  o.Add<PitController>();
}

void BuildHotPlate(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kHazard));
  AddSprite(o, "HotPlate", sorting::kGround);
  Animate(o, 8).reducedFramesPerSecond = 2;  // the glow breathes slowly instead
  AddCellBox(o, 0.9f, true);
  o.Add<HotPlateController>();
}

void BuildWarningTile(GameObject& o) {
  o.SetLayer(kIgnoreRaycastLayer);
  AddSprite(o, "TileSpawnEffect", sorting::kBottomLayer, -32768);
  // With reduced flashing the hatching stays lit at its middle brightness.
  AnimatedTile& pulse = Animate(o, 10);
  pulse.reducedFramesPerSecond = 0;
  pulse.steadyFrame = 2;
  BoxColliderDef def;
  def.size = Vec2(1, 1);
  def.offset = Vec2(0.5f, 0.5f);
  def.usedByComposite = true;
  o.Add<BoxCollider>(def);
  o.Add<TileSpawnController>();
}

void BuildTileDebris(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  ParticleSystem& p = o.Add<ParticleSystem>();
  p.looping = false;
  p.duration = 0.5f;
  p.emissionRate = 0;
  p.bursts = {{0.0f, 8}};
  p.shape = EmitterShape::Circle;
  p.radius = 0.45f;
  p.startLifetimeMin = 0.3f;
  p.startLifetimeMax = 0.6f;
  p.startSpeedMin = 1.5f;
  p.startSpeedMax = 4.0f;
  p.startSizeMin = 0.12f;
  p.startSizeMax = 0.3f;
  p.endSizeScale = 0.3f;
  p.angularSpeedMin = -360;
  p.angularSpeedMax = 360;
  p.drag = 3.0f;
  p.maxParticles = 8;
  p.sprite = SpriteLibrary::Get("TileDeathParticle");
  p.SetSortingLayer(sorting::kEffects);
  DisableParticleSystem& d = o.Add<DisableParticleSystem>();
  d.disableParent = false;
}

// A splitter as the layers place it: the root sits on a cell's lower-left corner, the
// splitter itself in the cell's centre. Its trigger reaches 0.6 units, inside the one
// unit at which its copies start, so it never catches its own copies.
void BuildTower(GameObject& o) {
  GameObject& s = o.scene().CreateObject("Splitter", &o);
  s.SetLocalPosition(Vec2(0.5f, 0.5f));
  s.SetTag(tags::kTower);
  s.SetLayer(LayerIndex(layers::kSplitter));
  CircleColliderDef c;
  c.radius = 0.6f;
  c.isTrigger = true;
  s.Add<CircleCollider>(c);
  s.Add<SplitShots>();
  GameObject& art = o.scene().CreateObject("SplitterArt", &s);
  AddSprite(art, "Splitter", sorting::kActors, 3);
  art.Add<Rotate>().rotateSpeed = 45;
}

}  // namespace

void RegisterSplitterTemplate() { Templates::Register("Tower", BuildTower); }

void RegisterArenaTemplates() {
  Templates::Register("Wall", BuildWall);
  Templates::Register("Pit", BuildPit);
  Templates::Register("HotPlate", BuildHotPlate);
  Templates::Register("TileSpawnEffect", BuildWarningTile);
  Templates::Register("TileDeathParticle", BuildTileDebris);
  SetLayerItemApply("Wall", [](GameObject& o, const LayerItem& item) {
    if (const LayerParam* h = item.Param("health"))
      if (WallController* w = o.Get<WallController>()) w->health = int(h->number);
  });
}

}  // namespace lf::content
