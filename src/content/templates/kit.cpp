/*
 * Shared steps for the template builders: layer and sprite names are looked up here, and new
 * components and child objects are attached to the object being built, which the scene or the
 * object keeps while callers get a reference to adjust further.
 */
#include "content/templates/kit.h"

#include <string>

#include "arena/layer_template.h"
#include "core/enemy_record.h"
#include "engine/game_object.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"

namespace lf::content {

int LayerIndex(std::string_view name) {
  const int i = PhysicsLayers::IndexOf(name);
  return i < 0 ? 0 : i;
}

SpriteRenderer& AddSprite(GameObject& o, std::string_view sprite, std::string_view sortingLayer, int16_t order,
                          bool additive) {
  SpriteRenderer& sr = o.Add<SpriteRenderer>();
  sr.sprite = SpriteLibrary::Get(sprite);
  sr.SetSortingLayer(sortingLayer);
  sr.order = order;
  sr.additive = additive;
  return sr;
}

void RegisterKind(const EnemyRecord& record) {
  AddEnemyRecord(record);
  // The kind doubles as the template's name, so looking a template up by its kind finds this
  // builder.
  Templates::Register(std::string(record.kind), record.build);
  // A record may leave `apply` null; such a kind gets no parameter hook.
  if (record.apply) SetLayerItemApply(record.kind, record.apply);
}

GameObject& Child(GameObject& parent, const char* name, Vec2 at, float rotation) {
  GameObject& c = parent.scene().CreateObject(name, &parent);
  c.SetLocalPosition(at);
  c.SetLocalRotation(rotation);
  return c;
}

}  // namespace lf::content
