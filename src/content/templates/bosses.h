#pragma once
// The bosses' templates: the snake ("SnakeBoss", the head the layers place, and
// "SnakeBossSegment", the piece it makes its chain from) and the tank ("TankBoss", with
// its "Pivot", "Body", "Head", "Arm", "DragonPivot" and "Dargon" and the arm's animator).

#include <span>

namespace lf {
class AnimatorController;
struct EnemyRecord;
}  // namespace lf

namespace lf::content {

/// Registers "SnakeBoss", "SnakeBossSegment", "TankBoss" and "BossArea" (an empty item
/// that marks ground a boss covers as it arrives), and the layer files' item parameters
/// of the two bosses.
void RegisterBossTemplates();

/// The tank arm's animator graph: "Idle" and "Shooting", switched by "IsShooting"; the
/// shooting clip calls FireBullet at the shot and DoneShooting at its end.
const AnimatorController& TankArmAnimator();
/// The records of the snake, its segments and the tank.
std::span<const EnemyRecord> BossKindRecords();

}  // namespace lf::content
