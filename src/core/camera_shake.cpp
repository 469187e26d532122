/*
 * Lets game code shake the camera without including the engine itself.
 */
#include "core/camera_shake.h"

#include "engine/engine.h"

namespace lf {

void ShakeCamera(int preset) {
  if (Engine* e = Engine::current()) e->camera().Shake(preset);
}

}  // namespace lf
