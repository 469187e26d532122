/*
 * Drives the hit flash as a named routine that recolours a small set of sprites frame by frame
 * until the lead one is white again.
 */
#include "effects/flash_for_damage.h"

#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

void FlashSprites::Add(SpriteRenderer* s) {
  if (s && count_ < kMax) sprites_[size_t(count_++)] = Ref<SpriteRenderer>(s);
}

SpriteRenderer* FlashSprites::Get(int i) const { return i >= 0 && i < count_ ? sprites_[size_t(i)].Get() : nullptr; }

// Takes the set by value, so the routine keeps its own copy after the caller's is gone.
Routine FlashForDamage(FlashSprites sprites) {
  // Red comes first, or a white lead sprite would end the flash at the test below.
  for (int i = 0; i < sprites.count(); i++)
    if (SpriteRenderer* s = sprites.Get(i)) s->color = kFlashColor;
  float t = 0;
  for (;;) {
    SpriteRenderer* lead = nullptr;
    for (int i = 0; i < sprites.count() && !lead; i++) lead = sprites.Get(i);
    if (!lead || lead->color == Color::White()) co_return;
    t += kFlashRate * Time::deltaTime();
    // After 0.25 s t is 0.5, which gives (1, 0.5, 0.5).
    const Color c = Color::Lerp(kFlashColor, Color::White(), t);
    for (int i = 0; i < sprites.count(); i++)
      if (SpriteRenderer* s = sprites.Get(i)) s->color = c;
    co_await NextFrame();
  }
}

void RestartFlashForDamage(Component& owner, const FlashSprites& sprites) {
  owner.StopRoutine(kFlashForDamage);
  owner.StartRoutine(kFlashForDamage, FlashForDamage(sprites));
}

void StopFlashForDamage(Component& owner) { owner.StopRoutine(kFlashForDamage); }

}  // namespace lf
