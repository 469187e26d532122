#include "effects/animated_tile.h"

#include <cmath>

#include "core/comfort_options.h"
#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

void AnimatedTile::OnStart() {
  if (!sr) sr = gameObject().Get<SpriteRenderer>();
  OnEnable();
}

// Nothing to do per frame: the renderer cycles the sheet by game time as it draws it.
void AnimatedTile::OnEnable() {
  SpriteRenderer* r = sr.Get();
  if (!r || !started()) return;
  if (ComfortOptions::reducedFlashing && reducedFramesPerSecond >= 0) {
    r->framesPerSecond = reducedFramesPerSecond;
    if (reducedFramesPerSecond == 0) r->frame = steadyFrame;
    return;
  }
  r->framesPerSecond = framesPerSecond;
}

void AnimatedTile::OnDisable() {
  if (SpriteRenderer* r = sr.Get()) {
    r->frame = r->shownFrame();
    r->framesPerSecond = 0;
  }
}

}  // namespace lf
