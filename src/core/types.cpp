#include "core/types.h"

namespace lf {

namespace {
constexpr std::string_view kGunsNames[kGunsCount] = {"BasicGun", "Penetrator", "RocketLauncher",
                                                     "Laser",    "MachineGun", "Flamer"};
constexpr std::string_view kPickupNames[kPickupTypeCount] = {
    "ArmorSmall", "ArmorMedium", "ArmorLarge",     "HealthSmall", "HealthMedium",
    "HealthLarge", "Grinder",    "Triforcater",    "Laser",       "MachineGun",
    "Penetrator", "RocketLauncher", "Shield",      "Flamer"};
}  // namespace

std::string_view GunsName(Guns g) {
  int i = int(g);
  return i >= 0 && i < kGunsCount ? kGunsNames[i] : std::string_view{};
}

std::optional<Guns> GunsFromName(std::string_view name) {
  for (int i = 0; i < kGunsCount; i++)
    if (kGunsNames[i] == name) return Guns(i);
  return std::nullopt;
}

std::string_view PickupTypeName(PickupType p) {
  int i = int(p);
  return i >= 0 && i < kPickupTypeCount ? kPickupNames[i] : std::string_view{};
}

std::optional<PickupType> PickupTypeFromName(std::string_view name) {
  for (int i = 0; i < kPickupTypeCount; i++)
    if (kPickupNames[i] == name) return PickupType(i);
  return std::nullopt;
}

}  // namespace lf
