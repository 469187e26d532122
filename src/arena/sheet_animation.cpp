/*
 * Derives the frame from the game clock and keeps no counter, so a sprite that was skipped while
 * off screen resumes at the current frame.
 */
#include "arena/sheet_animation.h"

#include "effects/small_effects.h"
#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

void SheetAnimation::OnStart() { sr = gameObject().Get<SpriteRenderer>(); }

void SheetAnimation::OnUpdate() {
  SpriteRenderer* r = sr.Get();
  if (!r || !r->sprite || !r->isVisible()) return;
  r->frame = AnimatedTile::FrameAt(Time::time(), framesPerSecond, int(r->sprite->frames.size()));
}

}  // namespace lf
