/*
 * Gives effect objects small behaviours of their own: ending after a time or when their particles
 * are gone, spinning, and taking a name from a position. The timers note game time once and
 * compare against it in every update, so they wait while game time stands still.
 */
#include "effects/small_effects.h"

#include <charconv>
#include <cmath>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

void DisableAfterTime::OnEnable() { startTime = Time::time(); }

void DisableAfterTime::OnUpdate() {
  if (Time::time() > startTime + timeToDisable) gameObject().SetActive(false);
}

void DestroyAfterTime::OnStart() { startTime = Time::time(); }

void DestroyAfterTime::OnUpdate() {
  if (Time::time() > startTime + timeToLive) gameObject().Destroy();
}

void DisableParticleSystem::OnEnable() {
  system = gameObject().Get<ParticleSystem>();
  if (ParticleSystem* s = system.Get()) s->Play(true);
}

void DisableParticleSystem::OnUpdate() {
  ParticleSystem* s = system.Get();
  // Without a particle system this falls through, and the effect is switched off at its first
  // update.
  if (s && s->IsAlive(true)) return;
  GameObject* parent = gameObject().parent();
  // An effect at the top level has no parent to switch off: it ends itself instead.
  if (disableParent && parent) parent->SetActive(false);
  else gameObject().SetActive(false);
}

void Rotate::OnUpdate() { gameObject().Rotate(rotateSpeed * Time::deltaTime()); }

void RenameOnPosition::OnStart() {
  Vec3 p = gameObject().position();
  char buffer[48];
  char* end = buffer + sizeof buffer;
  // Each number takes at most 20 characters, so both and the comma fit in 48.
  auto a = std::to_chars(buffer, end - 1, (long long)std::trunc(p.x));  // room left for the comma
  if (a.ec != std::errc()) return;
  *a.ptr = ',';
  auto b = std::to_chars(a.ptr + 1, end, (long long)std::trunc(p.y));
  if (b.ec != std::errc()) return;
  gameObject().SetName(std::string_view(buffer, size_t(b.ptr - buffer)));
}

}  // namespace lf
