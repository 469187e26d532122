/*
 * Runs a blood splat's life: a shape is picked at the first start, sound and particles come with
 * the first update of every life, and the fade ends by resetting the state and switching the
 * object off.
 */
#include "effects/splatter.h"

#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"

namespace lf {

void Splatter::OnCreate() { spriteRenderer = gameObject().Get<SpriteRenderer>(); }

void Splatter::OnStart() {
  if (!sprites.empty()) {
    // Drawn from the game's own random stream, so an added or dropped draw shifts the later ones.
    const Shape& s = sprites[size_t(Random::Game().Range(0, int(sprites.size())))];
    if (SpriteRenderer* r = spriteRenderer.Get()) {
      r->sprite = s.sprite;
      r->frame = s.frame;
    }
  }
  if (randomColor) ApplyStyle();
}

void Splatter::ApplyStyle() {
  if (SpriteRenderer* r = spriteRenderer.Get()) r->color = randomColor ? kBloodColor : splatColor;
  gameObject().SetRotation(float(Random::Game().Range(0, 360)));
}

void Splatter::OnUpdate() {
  if (!splatSet) {
    splatSet = true;
    const Vec3 at = gameObject().position();
    if (useBloodParticles && ObjectPool::current)
      if (GameObject* p = ObjectPool::current->Instantiate("BloodParticles")) p->SetPosition(at.xy());
    if (SoundPool::current) SoundPool::current->Instantiate("BloodSplat", at);
  }
  SpriteRenderer* r = spriteRenderer.Get();
  if (!r) return;
  // From the standard alpha of 0.8 the fade takes 80 seconds.
  r->color.a -= 0.01f * Time::deltaTime();
  if (r->color.a <= 0) {
    // Without its alpha restored, the next life would end at its first update.
    r->color = kBloodColor;
    splatSet = false;
    gameObject().SetActive(false);
  }
}

}  // namespace lf
