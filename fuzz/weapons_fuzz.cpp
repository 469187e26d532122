// weapons.toml as anyone might edit it: refused with a located message or accepted with
// every number finite and in range, never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "weapons/gun_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<lf::WeaponData> w = lf::ParseWeaponData(text, "weapons.toml", error);
  if (!w) return 0;
  for (const lf::GunData& g : w->guns)
    if (!std::isfinite(g.timeBetweenShots) || !std::isfinite(g.maxSpread)) std::abort();
  for (const lf::ProjectileData& p : w->projectiles)
    if (!std::isfinite(p.moveSpeed) || !std::isfinite(p.radius) || !std::isfinite(p.lifeTime) || p.damage < 1)
      std::abort();
  return 0;
}
