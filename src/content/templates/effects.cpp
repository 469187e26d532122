/*
 * Assembles the blood effects from engine components and registers their builders by name. Two of
 * the templates share one floor-splat builder and differ by a flag; the third wraps the particle
 * burst that other code can also attach to its own objects. Registration has to come before the
 * pool list is asked for, since that list looks the templates up by name.
 */
#include "content/templates/effects.h"

#include "content/templates/kit.h"
#include "core/types.h"
#include "effects/small_effects.h"
#include "effects/splatter.h"
#include "engine/game_object.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"

namespace lf::content {

namespace {

void BuildSplatter(GameObject& o, bool particles) {
  o.SetLayer(LayerIndex(layers::kEffect));
  SpriteRenderer& sr = AddSprite(o, "Splatter", sorting::kGround, -100);
  sr.color = Splatter::kBloodColor;
  Splatter& s = o.Add<Splatter>();
  // Without a sheet the list stays empty; a sheet of 4 frames gives four entries, frames 0 to 3.
  if (const Sprite* sheet = sr.sprite) {
    s.sprites.reserve(sheet->frames.size());
    for (int f = 0; f < int(sheet->frames.size()); f++) s.sprites.push_back({sheet, f});
  }
  s.useBloodParticles = particles;
}

}  // namespace

ParticleSystem& BloodBurst(GameObject& o, std::string_view sprite, int count) {
  ParticleSystem& p = o.Add<ParticleSystem>();
  p.looping = false;  // a burst that ends by itself
  p.duration = 0.4f;
  p.emissionRate = 0;
  // With the emission rate at zero, this burst at time 0 is the only source of drops.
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
  // Alpha 0 lets the drops fade out while they darken.
  p.endColor = Color(0.45f, 0.05f, 0.05f, 0);
  // Matches the burst, so a count of 12 fits exactly.
  p.maxParticles = count;
  p.sprite = SpriteLibrary::Get(sprite);
  p.SetSortingLayer(sorting::kEffects);
  return p;
}

namespace {

void BuildBloodParticles(GameObject& o) {
  o.SetLayer(LayerIndex(layers::kEffect));
  BloodBurst(o, "BloodParticle", 12);
  o.Add<DisableParticleSystem>().disableParent = false;
}

}  // namespace

void RegisterEffectTemplates() {
  Templates::Register("Splatter", [](GameObject& o) { BuildSplatter(o, true); });
  Templates::Register("SplatterWithoutParticles", [](GameObject& o) { BuildSplatter(o, false); });
  Templates::Register("BloodParticles", BuildBloodParticles);
}

std::array<const Template*, 3> EffectPoolTemplates() {
  return {Templates::Find("Splatter"), Templates::Find("SplatterWithoutParticles"), Templates::Find("BloodParticles")};
}

}  // namespace lf::content
