#pragma once
// Everything that can hurt the vehicle: the name a hit travels under (the trace's "source",
// the score table's cause, the kill's kind where an enemy deals it) and what the SCORES
// panel says ended a run. The arena's and the shots' are the lines below; each enemy's is
// its record's (core/enemy_record.h). A hit is dealt with one of these (SendDamage), so no
// cause can go without its words.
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
// What enemies fire: turrets' and the shotgunner's bullets, the tank's fireballs, and the
// flames of the flame spinners and the snake's segments
inline constexpr DamageSource kEnemyBullet{"EnemyBullet", "an enemy bullet"};
inline constexpr DamageSource kFireball{"FireballBullet", "a fireball"};
inline constexpr DamageSource kFlame{"FlameTurret", "a flame thrower"};

inline constexpr DamageSource kAll[] = {kPit, kHotPlate, kLayerActivation, kEnemyBullet, kFireball, kFlame};
}  // namespace sources

/// The words of the source named `name`; a name no source bears (a table written by another
/// version) is shown as it is, and no name as nothing.
std::string_view DamageSourceWords(std::string_view name);

}  // namespace lf
