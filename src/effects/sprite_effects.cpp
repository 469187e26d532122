// The small effects that work on their object's sprite.
#include "effects/small_effects.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"

namespace lf {

void DisableOnAwake::OnStart() {
  if (SpriteRenderer* r = gameObject().Get<SpriteRenderer>()) r->SetEnabled(false);
}

}  // namespace lf
