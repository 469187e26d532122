/*
 * Picks a shot's sprite on each enable, using the standard one when no colour-safe sprite is set.
 */
#include "effects/shot_look.h"

#include "core/comfort_options.h"
#include "engine/render/sprite_renderer.h"

namespace lf {

void ShotLook::OnEnable() {
  SpriteRenderer* r = sr.Get();
  if (!r) return;
  const Sprite* wanted = ComfortOptions::colourSafeShots && colourSafe ? colourSafe : standard;
  if (wanted) r->sprite = wanted;
}

}  // namespace lf
