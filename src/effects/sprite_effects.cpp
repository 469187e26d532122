// The small effects that work on their object's sprite.
#include <cmath>

#include "effects/small_effects.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"

namespace lf {

void DisableOnAwake::OnStart() {
  if (SpriteRenderer* r = gameObject().Get<SpriteRenderer>()) r->SetEnabled(false);
}

int AnimatedTile::FrameAt(float time, float framesPerSecond, int frameCount) {
  if (frameCount <= 0) return 0;
  float f = std::nearbyint(time * framesPerSecond);  // exact halves go to the even neighbour
  long long i = (long long)f % frameCount;
  return int(i < 0 ? i + frameCount : i);
}

void AnimatedTile::OnStart() { sr = gameObject().Get<SpriteRenderer>(); }

void AnimatedTile::OnUpdate() {
  SpriteRenderer* r = sr.Get();
  if (!r || animationTiles.empty() || !r->isVisible()) return;
  r->sprite = animationTiles[size_t(FrameAt(Time::time(), framesPerSecond, int(animationTiles.size())))];
}


}  // namespace lf
