#pragma once
// Types and names shared by every subsystem of the game: pickup kinds, weapon kinds,
// the tags the code reads, and the physics and sorting layers of the game scene.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace lf {

/// Pickup kinds; the numbers are fixed (data files and layers store them).
enum class PickupType : int32_t {
  ArmorSmall = 0,
  ArmorMedium = 1,
  ArmorLarge = 2,
  HealthSmall = 3,
  HealthMedium = 4,
  HealthLarge = 5,
  Grinder = 6,
  Triforcater = 7,
  Laser = 8,
  MachineGun = 9,
  Penetrator = 10,
  RocketLauncher = 11,
  Shield = 12,
  Flamer = 13,
};
inline constexpr int kPickupTypeCount = 14;

/// Weapon kinds; the numbers are fixed.
enum class Guns : int32_t {
  BasicGun = 0,
  Penetrator = 1,
  RocketLauncher = 2,
  Laser = 3,
  MachineGun = 4,
  Flamer = 5,
};
inline constexpr int kGunsCount = 6;

/// One record per weapon: its kind, the name the data (its [[gun]] in weapons.toml), the
/// trace and the art know it by (its turret sheets are "PlayerTurret_<name>" and
/// "_<name>_Tri"), and the pickup that gives it, which bears the same name. Its pickup's
/// time active and drop weight are the pickup's record (content/templates/pickups.cpp);
/// its look, shot and sound are art and data.
struct WeaponRecord {
  Guns gun;
  std::string_view name;
  std::optional<PickupType> pickup;  ///< none for the basic gun, which is never picked up
};
inline constexpr WeaponRecord kWeapons[] = {
    {Guns::BasicGun, "BasicGun", std::nullopt},
    {Guns::Penetrator, "Penetrator", PickupType::Penetrator},
    {Guns::RocketLauncher, "RocketLauncher", PickupType::RocketLauncher},
    {Guns::Laser, "Laser", PickupType::Laser},
    {Guns::MachineGun, "MachineGun", PickupType::MachineGun},
    {Guns::Flamer, "Flamer", PickupType::Flamer},
};
static_assert(std::size(kWeapons) == kGunsCount, "one record per weapon kind");

/// The name of a weapon kind as the data, the trace and the art use it ("Laser").
std::string_view GunsName(Guns g);
/// The weapon kind of that name, if there is one (case-sensitive).
std::optional<Guns> GunsFromName(std::string_view name);
/// The name of a pickup kind ("MachineGun").
std::string_view PickupTypeName(PickupType p);
std::optional<PickupType> PickupTypeFromName(std::string_view name);

/// The weapon a pickup gives, for the gun pickups (the weapons' records); none for every
/// other kind.
std::optional<Guns> GunOfPickup(PickupType p);
/// The pickup that gives a weapon; none for the basic gun, which is never picked up.
std::optional<PickupType> PickupOfGun(Guns g);
/// Whether a pickup starts a power-up that runs out (a timer bar on the HUD): the grinder,
/// tri-shot and every gun.
bool IsTimedPowerUp(PickupType p);

/// Tags the code compares against.
namespace tags {
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kTower = "Tower";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kTurret = "Turret";
inline constexpr std::string_view kWall = "Wall";
inline constexpr std::string_view kPlayerBullet = "PlayerBullet";
}  // namespace tags

/// Physics layers of the game scene, in index order (the collision matrix is set up with
/// the scene, see content/layer_setup.cpp). "IgnoreRaycast" is the engine's layer that
/// default queries skip.
namespace layers {
inline constexpr std::string_view kDefault = "Default";
inline constexpr std::string_view kPlayer = "Player";          // the vehicle's body
inline constexpr std::string_view kPlayerShot = "PlayerShot";  // the player's projectiles
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kEnemyShot = "EnemyShot";
inline constexpr std::string_view kWall = "Wall";      // outer wall and wall tiles
inline constexpr std::string_view kHazard = "Hazard";  // hot plates, pits
inline constexpr std::string_view kPickup = "Pickup";
inline constexpr std::string_view kSplitter = "Splitter";
inline constexpr std::string_view kEffect = "Effect";          // hit glows, blasts, particles
inline constexpr std::string_view kPlayerArea = "PlayerArea";  // the vehicle's own areas (grinder, shield)
inline constexpr std::string_view kIgnoreRaycast = "IgnoreRaycast";
}  // namespace layers

/// Sorting layers of the game scene, bottom to top.
namespace sorting {
inline constexpr std::string_view kBottomLayer = "BottomLayer";        // the floor
inline constexpr std::string_view kNextTilesLayer = "NextTilesLayer";  // warning tiles of the coming layer
inline constexpr std::string_view kGround = "Ground";                  // splats, hazards
inline constexpr std::string_view kActors = "Actors";                  // vehicle, enemies, walls
inline constexpr std::string_view kShots = "Shots";
inline constexpr std::string_view kEffects = "Effects";
inline constexpr std::string_view kOverlay = "Overlay";
}  // namespace sorting

}  // namespace lf
