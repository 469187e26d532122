/*
 * Translates weapon and pickup kinds to and from their names, and pairs the gun pickups with their
 * weapons. Names are found by using the enum's number as a table index; the reverse lookups scan
 * the same tables, so both directions agree. A number out of range gives an empty view, and an
 * unknown name gives nullopt.
 */
#include "core/types.h"

namespace lf {

namespace {
// In the order of the Guns numbers: Laser is 3, so it stands fourth.
constexpr std::string_view kGunsNames[kGunsCount] = {"BasicGun", "Penetrator", "RocketLauncher",
                                                     "Laser",    "MachineGun", "Flamer"};
constexpr std::string_view kPickupNames[kPickupTypeCount] = {
    "ArmorSmall",  "ArmorMedium", "ArmorLarge", "HealthSmall", "HealthMedium",   "HealthLarge", "Grinder",
    "Triforcater", "Laser",       "MachineGun", "Penetrator",  "RocketLauncher", "Shield",      "Flamer"};

struct GunPickup {
  PickupType pickup;
  Guns gun;
};
// The two enums number the same weapon differently (Laser is pickup 8 but gun 3), so a cast cannot
// replace this table.
constexpr GunPickup kGunPickups[] = {{PickupType::Laser, Guns::Laser},
                                     {PickupType::MachineGun, Guns::MachineGun},
                                     {PickupType::Penetrator, Guns::Penetrator},
                                     {PickupType::RocketLauncher, Guns::RocketLauncher},
                                     {PickupType::Flamer, Guns::Flamer}};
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

std::optional<Guns> GunOfPickup(PickupType p) {
  for (const GunPickup& g : kGunPickups)
    if (g.pickup == p) return g.gun;
  return std::nullopt;
}

std::optional<PickupType> PickupOfGun(Guns gun) {
  for (const GunPickup& g : kGunPickups)
    if (g.gun == gun) return g.pickup;
  return std::nullopt;
}

}  // namespace lf
