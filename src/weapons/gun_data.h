#pragma once
// One weapon's description, shared read-only by every gun that fires it, and the reader
// of the weapon data file (data/weapons.toml). The reader works on the file's text and
// knows nothing of files, so the game can read the text through whatever file layer the
// platform has. Sprite and sound names are resolved to assets after reading.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace lf {

struct Sprite;
struct AudioClip;

struct GunData {
  const Sprite* normalSprite = nullptr;    ///< turret sprite without tri-shot
  const Sprite* upgradedSprite = nullptr;  ///< turret sprite with tri-shot
  Guns gunType = Guns::BasicGun;
  float timeBetweenShots = 0.2f;  ///< seconds
  float maxSpread = 0;            ///< degrees either side
  std::string projectileName;     ///< object-pool template a shot takes
  std::string soundName;          ///< pooled sound of each shot
  bool useSpecialSound = false;   ///< a continuous sound instead of one per shot
  const AudioClip* specialSound = nullptr;
  bool useMuzzleFlash = false;

  // As written in the data, resolved into the pointers above by the scene's content.
  std::string normalSpriteName;
  std::string upgradedSpriteName;
  std::string specialSoundName;
};

/// What a projectile template is made of: which behaviour it carries and its numbers.
struct ProjectileData {
  enum class Kind { Bullet, Penetrator, Rocket, Laser, Fireball };
  std::string name;  ///< the pool template's name (a GunData's projectileName)
  Kind kind = Kind::Bullet;
  std::string sprite;    ///< sprite name ("" for the laser, which draws a line)
  float spriteSize = 0;  ///< world units to draw the sprite at (0: the sprite's own size)
  float moveSpeed = 20;  ///< world units per second
  bool useLifeTime = false;
  float lifeTime = 1;  ///< seconds
  int damage = 1;
  float explosionRadius = 5;  ///< world units (rockets)
  float radius = 0.15f;       ///< collider radius, world units
  float width = 0.15f;        ///< beam width, world units (laser)
  bool operator==(const ProjectileData&) const = default;
};

struct WeaponData {
  std::vector<GunData> guns;
  std::vector<ProjectileData> projectiles;

  /// The first gun of that kind, or null.
  const GunData* Find(Guns g) const;
  const ProjectileData* FindProjectile(std::string_view name) const;
};

/// Reads weapon data from TOML text. On a fault returns nothing and sets `error` to a
/// message naming `sourceName` and the line.
std::optional<WeaponData> ParseWeaponData(std::string_view text, std::string_view sourceName, std::string& error);

}  // namespace lf
