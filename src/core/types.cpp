/*
 * Converts weapon and pickup kinds to names, back again and into each other, by searching two
 * small tables: kWeapons for the guns with their pickups, and a local one for the remaining
 * pickups. The lookups share the RecordOf helpers or scan the same records, so a weapon's facts
 * are stated once. A value or name without an entry yields an empty name or nullopt.
 */
#include "core/types.h"

#include <utility>

namespace lf {

namespace {
// The pickups that give no weapon; a gun's pickup bears its weapon's name.
constexpr std::pair<PickupType, std::string_view> kOtherPickups[] = {{PickupType::ArmorSmall, "ArmorSmall"},
                                                                     {PickupType::ArmorMedium, "ArmorMedium"},
                                                                     {PickupType::ArmorLarge, "ArmorLarge"},
                                                                     {PickupType::HealthSmall, "HealthSmall"},
                                                                     {PickupType::HealthMedium, "HealthMedium"},
                                                                     {PickupType::HealthLarge, "HealthLarge"},
                                                                     {PickupType::Grinder, "Grinder"},
                                                                     {PickupType::Triforcater, "Triforcater"},
                                                                     {PickupType::Shield, "Shield"}};

const WeaponRecord* RecordOf(Guns g) {
  for (const WeaponRecord& w : kWeapons)
    if (w.gun == g) return &w;
  return nullptr;
}

// The basic gun's empty `pickup` compares unequal to every kind, so it is never returned here.
const WeaponRecord* RecordOf(PickupType p) {
  for (const WeaponRecord& w : kWeapons)
    if (w.pickup == p) return &w;
  return nullptr;
}
}  // namespace

std::string_view GunsName(Guns g) {
  const WeaponRecord* w = RecordOf(g);
  return w ? w->name : std::string_view{};
}

std::optional<Guns> GunsFromName(std::string_view name) {
  for (const WeaponRecord& w : kWeapons)
    if (w.name == name) return w.gun;
  return std::nullopt;
}

std::string_view PickupTypeName(PickupType p) {
  if (const WeaponRecord* w = RecordOf(p)) return w->name;
  for (const auto& [type, name] : kOtherPickups)
    if (type == p) return name;
  return {};
}

// Runs PickupTypeName backwards over the numbers 0 to 13, so both directions always agree:
// "MachineGun" matches at 9. This needs the kinds to stay contiguous from 0 and kPickupTypeCount
// to match them. A kind missing from both tables would have an empty name, and an empty `name`
// would then find it.
std::optional<PickupType> PickupTypeFromName(std::string_view name) {
  for (int i = 0; i < kPickupTypeCount; i++)
    if (PickupTypeName(PickupType(i)) == name) return PickupType(i);
  return std::nullopt;
}

std::optional<Guns> GunOfPickup(PickupType p) {
  const WeaponRecord* w = RecordOf(p);
  return w ? std::optional<Guns>(w->gun) : std::nullopt;
}

std::optional<PickupType> PickupOfGun(Guns gun) {
  const WeaponRecord* w = RecordOf(gun);
  // None has two causes: no record for `gun`, or a record without a pickup.
  return w ? w->pickup : std::nullopt;
}

bool IsTimedPowerUp(PickupType p) {
  // Guns are recognised by their record, so a weapon added with a pickup counts as timed without a
  // change here; armor, health and Shield give false.
  return p == PickupType::Grinder || p == PickupType::Triforcater || GunOfPickup(p).has_value();
}

}  // namespace lf
