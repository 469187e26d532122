/*
 * Reads weapon data from TOML text into plain structs and checks it before anyone can use it.
 * ParseWeaponData walks the gun array and then the projectile table, handing each entry to a
 * Reader that checks types and ranges and keeps the first fault. Checks across entries come last,
 * when both lists are complete. Sprites and sounds leave here as names only, with the asset
 * pointers still null.
 */
#include "weapons/gun_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <toml++/toml.h>

#include "core/toml_text.h"

namespace lf {

const GunData* WeaponData::Find(Guns g) const {
  // Parsing accepts two guns of one kind, and the earlier one in the file wins. The pointer leads
  // into the vector, so it holds only while guns is not changed.
  for (const GunData& d : guns)
    if (d.gunType == g) return &d;
  return nullptr;
}

const ProjectileData* WeaponData::FindProjectile(std::string_view name) const {
  for (const ProjectileData& p : projectiles)
    if (p.name == name) return &p;
  return nullptr;
}

namespace {

// A gun slower than this is not a gun; a shot faster than this crosses the arena in a
// frame or two and tunnels through walls.
constexpr double kMaxTimeBetweenShots = 10;
constexpr double kMaxMoveSpeed = 200;

// Carries the source name, the caller's error string and the ok flag through the reads of one
// file. A failed read does not stop the ones after it, so the caller must test ok before using an
// entry.
struct Reader {
  std::string_view source;
  std::string& error;
  bool ok = true;

  void Fail(const toml::node& at, std::string_view what) {
    // The first fault wins; later ones, often its consequences, must not overwrite the message.
    if (!ok) return;
    ok = false;
    error = std::string(source) + ":" + std::to_string(at.source().begin.line) + ": " + std::string(what);
  }

  bool ReadString(const toml::table& t, std::string_view key, std::string& out, bool required) {
    const toml::node* n = t.get(key);
    // An absent key leaves `out` at the struct's default. It is a fault only when required,
    // reported at the table because there is no node to point to.
    if (!n) {
      if (required) Fail(t, "missing \"" + std::string(key) + "\"");
      return false;
    }
    if (!n->is_string()) {
      Fail(*n, "\"" + std::string(key) + "\" must be a string");
      return false;
    }
    out = n->as_string()->get();
    return true;
  }

  static std::string Shown(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }

  // Every number has a range it makes sense in; NaN and infinities never do (a NaN passes
  // every "at least" test and reaches the physics as a position).
  void ReadFloat(const toml::table& t, std::string_view key, float& out, bool required, double lo, double hi) {
    const toml::node* n = t.get(key);
    if (!n) {
      if (required) Fail(t, "missing \"" + std::string(key) + "\"");
      return;
    }
    // toml++ converts integers here as well, so 20 is accepted where 20.0 is meant.
    std::optional<double> v = n->value<double>();
    if (!v) return Fail(*n, "\"" + std::string(key) + "\" must be a number");
    if (!std::isfinite(*v) || *v < lo || *v > hi)
      return Fail(*n, "\"" + std::string(key) + "\" must be a number from " + Shown(lo) + " to " + Shown(hi) +
                          ", not " + Shown(*v));
    out = float(*v);
  }

  void ReadInt(const toml::table& t, std::string_view key, int& out, int64_t lo, int64_t hi) {
    const toml::node* n = t.get(key);
    if (!n) return;
    // Stricter than ReadFloat: 2.0 is refused.
    if (!n->is_integer()) return Fail(*n, "\"" + std::string(key) + "\" must be an integer");
    int64_t v = n->as_integer()->get();
    // Compared in 64 bits before narrowing; 4294967297 cast to a 32-bit int first would pass as 1.
    if (v < lo || v > hi)
      return Fail(*n, "\"" + std::string(key) + "\" must be an integer from " + std::to_string(lo) + " to " +
                          std::to_string(hi) + ", not " + std::to_string(v));
    out = int(v);
  }

  void ReadBool(const toml::table& t, std::string_view key, bool& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    if (!n->is_boolean()) return Fail(*n, "\"" + std::string(key) + "\" must be true or false");
    out = n->as_boolean()->get();
  }

  GunData Gun(const toml::table& t) {
    GunData d;
    std::string type;
    if (ReadString(t, "gunType", type, true)) {
      // The name is looked up only when a string was read, so a missing gunType is reported as
      // missing and not as unknown.
      if (auto g = GunsFromName(type)) d.gunType = *g;
      else Fail(*t.get("gunType"), "unknown gunType \"" + type + "\"");
    }
    ReadString(t, "normalSprite", d.normalSpriteName, true);
    ReadString(t, "upgradedSprite", d.upgradedSpriteName, true);
    ReadFloat(t, "timeBetweenShots", d.timeBetweenShots, true, 0, kMaxTimeBetweenShots);
    ReadFloat(t, "maxSpread", d.maxSpread, true, 0, 180);
    ReadString(t, "projectileName", d.projectileName, true);
    ReadString(t, "soundName", d.soundName, true);
    ReadBool(t, "useSpecialSound", d.useSpecialSound);
    ReadString(t, "specialSound", d.specialSoundName, false);
    ReadBool(t, "useMuzzleFlash", d.useMuzzleFlash);
    // A required string may still be empty as far as ReadString is concerned, so the template name
    // is tested again here.
    if (ok && d.projectileName.empty()) Fail(t, "\"projectileName\" is empty");
    // Checked after both keys are read, because specialSound is optional by itself and needed only
    // with the flag set.
    if (ok && d.useSpecialSound && d.specialSoundName.empty()) Fail(t, "\"useSpecialSound\" needs a \"specialSound\"");
    return d;
  }

  ProjectileData Projectile(std::string_view name, const toml::table& t) {
    ProjectileData p;
    // The name is the table's key: [projectile.Rocket] becomes "Rocket", the text a gun's
    // projectileName has to match exactly.
    p.name = std::string(name);
    std::string kind;
    if (ReadString(t, "kind", kind, true)) {
      if (kind == "Bullet") p.kind = ProjectileData::Kind::Bullet;
      else if (kind == "Penetrator") p.kind = ProjectileData::Kind::Penetrator;
      else if (kind == "Rocket") p.kind = ProjectileData::Kind::Rocket;
      else if (kind == "Laser") p.kind = ProjectileData::Kind::Laser;
      else if (kind == "Fireball") p.kind = ProjectileData::Kind::Fireball;
      else Fail(*t.get("kind"), "unknown projectile kind \"" + kind + "\"");
    }
    ReadString(t, "sprite", p.sprite, false);
    ReadFloat(t, "spriteSize", p.spriteSize, false, 0, 20);
    ReadFloat(t, "moveSpeed", p.moveSpeed, false, 0, kMaxMoveSpeed);
    ReadBool(t, "useLifeTime", p.useLifeTime);
    ReadFloat(t, "lifeTime", p.lifeTime, false, 0, 60);
    // Only a penetrator's and a rocket's hits are as strong as their data says; a bullet,
    // a beam and a flame deal what the game's rules give them, so a damage there would be
    // a number that changes nothing.
    const bool readsDamage = p.kind == ProjectileData::Kind::Penetrator || p.kind == ProjectileData::Kind::Rocket;
    // Testing ok keeps an unknown kind from also being judged on its damage, as readsDamage means
    // nothing then.
    if (const toml::node* n = t.get("damage"); n && ok && !readsDamage)
      Fail(*n, "\"damage\" does nothing on a " + kind +
                   " projectile (only Penetrator and Rocket projectiles deal their data's damage): remove it");
    ReadInt(t, "damage", p.damage, 1, 1000);
    ReadFloat(t, "explosionRadius", p.explosionRadius, false, 0, 50);
    // The lower limit is above 0, so a collider radius read from the file is never zero, unlike
    // spriteSize, where 0 selects the sprite's own size.
    ReadFloat(t, "radius", p.radius, false, 0.01, 5);
    ReadFloat(t, "width", p.width, false, 0, 5);
    return p;
  }
};

}  // namespace

std::optional<WeaponData> ParseWeaponData(std::string_view input, std::string_view sourceName, std::string& error) {
  std::optional<toml::table> parsed = ParseTomlText(input, sourceName, error);
  if (!parsed) return std::nullopt;
  toml::table& root = *parsed;

  Reader r{sourceName, error};
  WeaponData data;
  // Null also when "gun" is a single [gun] table and not an array. An empty array passes and is
  // caught by the BasicGun check below.
  const toml::array* guns = root["gun"].as_array();
  if (!guns) {
    error = std::string(sourceName) + ":1: no [[gun]] entries";
    return std::nullopt;
  }
  for (const toml::node& n : *guns) {
    const toml::table* t = n.as_table();
    if (!t) {
      r.Fail(n, "a gun must be a table");
      break;
    }
    data.guns.push_back(r.Gun(*t));
    if (!r.ok) return std::nullopt;
  }
  // The table may be absent at this point, but such a file still fails below, since BasicGun must
  // exist and its projectile must be found.
  if (const toml::table* projectiles = root["projectile"].as_table()) {
    // toml++ keeps a table's keys sorted, so the projectiles come in name order and not in the
    // file's.
    for (const auto& [key, node] : *projectiles) {
      const toml::table* t = node.as_table();
      if (!t) {
        r.Fail(node, "a projectile must be a table");
        return std::nullopt;
      }
      data.projectiles.push_back(r.Projectile(key.str(), *t));
      if (!r.ok) return std::nullopt;
    }
  }
  // GunController starts with the basic gun and returns to it when a weapon expires, so data
  // without one is refused.
  if (!data.Find(Guns::BasicGun)) {
    error = std::string(sourceName) + ":1: there must be a BasicGun";
    return std::nullopt;
  }
  // Runs after both lists are read, because the guns are read before the projectiles they name. A
  // misspelt projectileName is thus found at loading and not at the first shot.
  for (const GunData& g : data.guns)
    if (!data.FindProjectile(g.projectileName)) {
      error = std::string(sourceName) + ":1: gun " + std::string(GunsName(g.gunType)) + " fires \"" + g.projectileName +
              "\", which has no [projectile." + g.projectileName + "]";
      return std::nullopt;
    }
  return data;
}

}  // namespace lf
