// The weapon data file: the shipped file reads, every weapon is there and feels different,
// and a broken file names its line.
#include "weapons/gun_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace lf {
namespace {

std::string ShippedText() {
  std::ifstream in(LAYERFALL_TEST_DIR "/../data/weapons.toml");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GunData, TheShippedFileHasEveryWeaponEachWithItsOwnFeel) {
  std::string error;
  auto data = ParseWeaponData(ShippedText(), "weapons.toml", error);
  ASSERT_TRUE(data) << error;
  std::set<float> cadences;
  std::set<std::string> projectiles, sounds;
  for (int i = 0; i < kGunsCount; i++) {
    const GunData* g = data->Find(Guns(i));
    ASSERT_NE(g, nullptr) << GunsName(Guns(i));
    EXPECT_EQ(g->normalSpriteName, "PlayerTurret_" + std::string(GunsName(Guns(i))));
    EXPECT_EQ(g->upgradedSpriteName, g->normalSpriteName + "_Tri");
    ASSERT_NE(data->FindProjectile(g->projectileName), nullptr);
    cadences.insert(g->timeBetweenShots);
    projectiles.insert(g->projectileName);
    sounds.insert(g->soundName);
  }
  // No two share a cadence, a projectile or a sound.
  EXPECT_EQ(cadences.size(), size_t(kGunsCount));
  EXPECT_EQ(projectiles.size(), size_t(kGunsCount));
  EXPECT_EQ(sounds.size(), size_t(kGunsCount));

  const GunData* flamer = data->Find(Guns::Flamer);
  EXPECT_TRUE(flamer->useSpecialSound);
  EXPECT_EQ(flamer->specialSoundName, "FlamerLoop");
  const ProjectileData* flame = data->FindProjectile(flamer->projectileName);
  EXPECT_TRUE(flame->useLifeTime);  // flames burn out
  EXPECT_EQ(data->FindProjectile(data->Find(Guns::Laser)->projectileName)->kind, ProjectileData::Kind::Laser);
  EXPECT_EQ(data->FindProjectile(data->Find(Guns::Penetrator)->projectileName)->kind,
            ProjectileData::Kind::Penetrator);
  EXPECT_EQ(data->FindProjectile(data->Find(Guns::RocketLauncher)->projectileName)->kind,
            ProjectileData::Kind::Rocket);
  EXPECT_GT(data->Find(Guns::MachineGun)->maxSpread, data->Find(Guns::BasicGun)->maxSpread);
  EXPECT_LT(data->Find(Guns::MachineGun)->timeBetweenShots, data->Find(Guns::BasicGun)->timeBetweenShots);
}

TEST(GunData, FaultsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::string gun =
      "[[gun]]\ngunType = \"BasicGun\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\n"
      "timeBetweenShots = 0.2\nmaxSpread = 1\nprojectileName = \"Bullet\"\nsoundName = \"S\"\n";
  const std::string bullet = "[projectile.Bullet]\nkind = \"Bullet\"\n";
  const std::string badType = "[[gun]]\ngunType = \"Raygun\"\n";
  const std::string negative = gun + "[[gun]]\ngunType = \"Laser\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\n"
                                     "timeBetweenShots = -1\n";
  const std::string noProjectile = gun;
  const std::string noBasic =
      "[[gun]]\ngunType = \"Laser\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\ntimeBetweenShots = 0.2\n"
      "maxSpread = 1\nprojectileName = \"Bullet\"\nsoundName = \"S\"\n" + bullet;
  const Case cases[] = {
      {"[[gun]\n", "w.toml:1:"},
      {badType.c_str(), "w.toml:2: unknown gunType \"Raygun\""},
      {negative.c_str(), "w.toml:13: \"timeBetweenShots\" must be at least"},
      {noProjectile.c_str(), "has no [projectile.Bullet]"},
      {noBasic.c_str(), "there must be a BasicGun"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWeaponData(c.text, "w.toml", error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(ParseWeaponData(gun + bullet, "w.toml", error)) << error;
}

}  // namespace
}  // namespace lf
