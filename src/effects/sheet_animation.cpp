/*
 * Derives the frame afresh from game time on each visible update, keeping no counter, so a copy
 * that was hidden rejoins the others in step.
 */
#include "effects/sheet_animation.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

int SheetAnimation::FrameAt(float time, float framesPerSecond, int frameCount) {
  if (frameCount <= 0) return 0;
  float f = std::nearbyint(time * framesPerSecond);  // exact halves go to the even neighbour
  // At 8 frames per second, time 0.7 gives 5.6, rounded to 6, which on a 4-frame sheet is frame 2.
  long long i = (long long)f % frameCount;
  return int(i < 0 ? i + frameCount : i);
}

void SheetAnimation::OnStart() {
  if (!sr) sr = gameObject().Get<SpriteRenderer>();
}

void SheetAnimation::OnUpdate() {
  SpriteRenderer* r = sr.Get();
  if (!r || !r->sprite || !r->isVisible()) return;
  r->frame = FrameAt(Time::time(), framesPerSecond, int(r->sprite->frames.size()));
}

}  // namespace lf
