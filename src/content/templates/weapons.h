#pragma once
// The weapon data and the templates of the player's projectiles (one per projectile of
// the weapon data) and of their hit effects ("ShotHit", "RocketBoom", "LaserHit",
// "LaserObject", "Biforcation").
#include <string>

#include "weapons/gun_data.h"

namespace lf::content {

/// Reads "weapons.toml" from the data folder (once; later calls reuse it). False with
/// `error` naming the file and line when it is missing or broken.
bool LoadWeaponData(std::string& error);
/// The weapon data read by LoadWeaponData, with its sprites and sounds resolved.
const WeaponData& Weapons();

/// Registers the projectiles' and hit effects' templates.
void RegisterWeaponTemplates();

}  // namespace lf::content
