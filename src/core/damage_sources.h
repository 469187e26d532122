#pragma once
// Everything that can hurt the vehicle, one line each: the name a hit travels under (the
// trace's "source", the score table's cause, the kill's kind where an enemy deals it) and
// what the SCORES panel says ended a run. A hit is dealt with one of these (SendDamage), so
// no cause can go without its words.
#include <span>
#include <string_view>

namespace lf {

struct DamageSource {
  std::string_view name;
  std::string_view words;
};

namespace sources {
// The arena
inline constexpr DamageSource kPit{"Pit", "a pit"};
inline constexpr DamageSource kHotPlate{"HotPlate", "a hot plate"};
inline constexpr DamageSource kLayerActivation{"LayerActivation", "a layer coming down"};
// Enemies, by their components' names
inline constexpr DamageSource kFodder{"EnemyFodderController", "a crawler"};
inline constexpr DamageSource kShotgunner{"DoomGuyController", "a shotgunner's blast"};
inline constexpr DamageSource kMouther{"Mouther", "a mouther"};
inline constexpr DamageSource kFlockMember{"BoidFlocking", "a flock"};
inline constexpr DamageSource kGnasty{"GnastyController", "Gnasty"};
inline constexpr DamageSource kTank{"TankBossController", "the tank"};
// What enemies fire: turrets' and the shotgunner's bullets, the tank's fireballs, and the
// flames of the flame spinners and the snake's segments
inline constexpr DamageSource kEnemyBullet{"EnemyBullet", "an enemy bullet"};
inline constexpr DamageSource kFireball{"FireballBullet", "a fireball"};
inline constexpr DamageSource kFlame{"FlameTurret", "a flame thrower"};

inline constexpr DamageSource kAll[] = {kPit,        kHotPlate,    kLayerActivation, kFodder,
                                        kShotgunner, kMouther,     kFlockMember,     kGnasty,
                                        kTank,       kEnemyBullet, kFireball,        kFlame};
}  // namespace sources

/// The words of the source named `name`; a name no source bears (a table written by another
/// version) is shown as it is, and no name as nothing.
std::string_view DamageSourceWords(std::string_view name);

}  // namespace lf
