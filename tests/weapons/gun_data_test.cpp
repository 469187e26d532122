// The weapon data file: the shipped file reads, every weapon is there and feels different,
// and a broken file names its line.
#include "weapons/gun_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace lf {
namespace {

// A file that cannot be opened gives an empty string and no error here, so the caller learns of it
// only through the parse.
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
  // Sets drop duplicates, so a size of kGunsCount means all values differ; two weapons sharing a
  // cadence would leave it one short.
  std::set<float> cadences;
  std::set<std::string> projectiles, sounds;
  for (int i = 0; i < kGunsCount; i++) {
    const GunData* g = data->Find(Guns(i));
    // Fatal checks, here and for the projectile, because the lines after them dereference what was
    // found. They also let the chained lookups after the loop go without checks of their own.
    ASSERT_NE(g, nullptr) << GunsName(Guns(i));
    // The sprite names follow from the weapon's name: Laser must have "PlayerTurret_Laser" and
    // "PlayerTurret_Laser_Tri".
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
  EXPECT_EQ(data->FindProjectile(data->Find(Guns::Penetrator)->projectileName)->kind, ProjectileData::Kind::Penetrator);
  EXPECT_EQ(data->FindProjectile(data->Find(Guns::RocketLauncher)->projectileName)->kind, ProjectileData::Kind::Rocket);
  // Only the order of the two weapons is pinned, not their numbers, so the data can be tuned as
  // long as the machine gun stays faster and less accurate than the basic gun.
  EXPECT_GT(data->Find(Guns::MachineGun)->maxSpread, data->Find(Guns::BasicGun)->maxSpread);
  EXPECT_LT(data->Find(Guns::MachineGun)->timeBetweenShots, data->Find(Guns::BasicGun)->timeBetweenShots);
}

TEST(GunData, FaultsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A complete gun of eight lines that still needs a [projectile.Bullet] table. The cases are
  // built from it, so adding a line here shifts the line numbers they expect.
  const std::string gun =
      "[[gun]]\ngunType = \"BasicGun\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\n"
      "timeBetweenShots = 0.2\nmaxSpread = 1\nprojectileName = \"Bullet\"\nsoundName = \"S\"\n";
  const std::string bullet = "[projectile.Bullet]\nkind = \"Bullet\"\n";
  const std::string badType = "[[gun]]\ngunType = \"Raygun\"\n";
  const std::string negative = gun +
                               "[[gun]]\ngunType = \"Laser\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\n"
                               "timeBetweenShots = -1\n";
  const std::string noProjectile = gun;
  // Its projectile is defined, so the absence of a BasicGun is the only rule it breaks.
  const std::string noBasic =
      "[[gun]]\ngunType = \"Laser\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\ntimeBetweenShots = 0.2\n"
      "maxSpread = 1\nprojectileName = \"Bullet\"\nsoundName = \"S\"\n" +
      bullet;
  // The cases hold bare pointers into the strings above, which therefore have to be named locals
  // and not temporaries.
  const Case cases[] = {
      {"[[gun]\n", "w.toml:1:"},
      {badType.c_str(), "w.toml:2: unknown gunType \"Raygun\""},
      {negative.c_str(), "w.toml:13: \"timeBetweenShots\" must be a number from 0 to 10, not -1"},
      {noProjectile.c_str(), "has no [projectile.Bullet]"},
      {noBasic.c_str(), "there must be a BasicGun"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWeaponData(c.text, "w.toml", error)) << c.text;
    // Searches the whole message, because the last two faults are pinned by their wording and not
    // by a line.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  // The counterpart to the refusals: the same gun with its projectile loads, so each case above
  // fails for its own fault.
  EXPECT_TRUE(ParseWeaponData(gun + bullet, "w.toml", error)) << error;
}

// A damage is honoured by the kinds whose hits use it, and refused at its line by the others,
// which deal what the rules give them: there it would be a number that changes nothing.
TEST(GunData, DamageIsRefusedWhereTheProjectileKindDoesNotUseIt) {
  // The flag tells whether hits of that kind use the damage value.
  const std::pair<const char*, bool> kinds[] = {
      {"Bullet", false}, {"Laser", false}, {"Fireball", false}, {"Penetrator", true}, {"Rocket", true}};
  for (const auto& [kind, reads] : kinds) {
    const std::string text =
        "[[gun]]\ngunType = \"BasicGun\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\n"
        "timeBetweenShots = 0.2\nmaxSpread = 1\nprojectileName = \"Shot\"\nsoundName = \"S\"\n"
        "[projectile.Shot]\nkind = \"" +
        std::string(kind) + "\"\nmoveSpeed = 10\ndamage = 1000\n";
    std::string error;
    auto data = ParseWeaponData(text, "weapons.toml", error);
    if (reads) {
      ASSERT_TRUE(data) << kind << ": " << error;
      EXPECT_EQ(data->FindProjectile("Shot")->damage, 1000) << kind;
    } else {
      EXPECT_FALSE(data) << kind;
      // With a start of 0, rfind can match only at the beginning, so this checks that the message
      // starts with the text.
      EXPECT_EQ(error.rfind("weapons.toml:12: \"damage\" does nothing on a " + std::string(kind), 0), 0u) << error;
    }
  }
}

// toml++ 3.3 reaches an "unreachable" path on some malformed UTF-8 (in debug builds an
// abort): every such text is refused before it, at the line of the bad byte.
TEST(GunData, TextThatIsNotUtf8IsRefusedAtItsLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  // The byte named is the first of the faulty sequence, not the one where it breaks off: \xE2 for
  // the cut-short one. The first case expects only a line, as its three bytes are well-formed
  // UTF-8 that merely begins like a byte-order mark, whose last byte would be \xBF.
  const Case cases[] = {
      {"looks like a byte-order mark", "\xEF\xBB\xBB[[gun]]\n", "w.toml:1:"},
      {"lone continuation byte", "# fine\n# \x80\n", "w.toml:2: byte \\x80 is not UTF-8 text"},
      {"cut-short sequence", "x = 1\n\n# \xE2\x82", "w.toml:3: byte \\xE2 is not UTF-8 text"},
      {"over-long slash", "# \xC0\xAF\n", "w.toml:1: byte \\xC0 is not UTF-8 text"},
      {"surrogate", "# \xED\xA0\x80\n", "w.toml:1: byte \\xED is not UTF-8 text"},
      {"byte FF", "\xFF", "w.toml:1: byte \\xFF is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWeaponData(c.text, "w.toml", error)) << c.name;
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.name << ": " << error;
  }
  // A real byte-order mark and text beyond ASCII in comments are fine.
  std::ifstream in(LAYERFALL_TEST_DIR "/../data/weapons.toml");
  std::stringstream shipped;
  shipped << in.rdbuf();
  std::string error;
  // The added text is one comment line, so the shipped data behind it stays valid. A hex escape
  // swallows every hex digit after it, so the character following one must not be a digit or a
  // letter from a to f.
  EXPECT_TRUE(ParseWeaponData("\xEF\xBB\xBF# caf\xC3\xA9 \xF0\x9F\x94\xA5\n" + shipped.str(), "w.toml", error))
      << error;
}

// Numbers that would crash the physics (NaN, infinities reach Box2D as positions and
// speeds) or make a weapon that cannot work are refused at the line that holds them.
TEST(GunData, NumbersOutsideTheirRangeAreRefusedAtTheirLine) {
  struct Case {
    const char* key;
    const char* value;
  };
  // Some of these are well-formed numbers that only a range check stops: 1e40 is finite as a
  // double but exceeds the largest float, about 3.4e38, and the long damage is the largest signed
  // 64-bit integer.
  const Case cases[] = {
      {"timeBetweenShots", "nan"},
      {"timeBetweenShots", "inf"},
      {"timeBetweenShots", "1e40"},
      {"maxSpread", "nan"},
      {"maxSpread", "-inf"},
      {"maxSpread", "181"},
      {"moveSpeed", "nan"},
      {"moveSpeed", "inf"},
      {"moveSpeed", "-1"},
      {"radius", "nan"},
      {"radius", "0"},
      {"lifeTime", "1e9"},
      {"damage", "-5"},
      {"damage", "0"},
      {"damage", "9223372036854775807"},
      {"explosionRadius", "nan"},
      {"width", "inf"},
      {"spriteSize", "-0.5"},
  };
  // Builds a valid file with one value swapped. The kind is Penetrator because it accepts a
  // damage, which a Bullet would refuse for another reason.
  auto text = [](const char* key, const char* value) {
    std::string gun =
        "[[gun]]\ngunType = \"BasicGun\"\nnormalSprite = \"a\"\nupgradedSprite = \"b\"\n"
        "timeBetweenShots = 0.2\nmaxSpread = 1\nprojectileName = \"Bullet\"\nsoundName = \"S\"\n"
        "[projectile.Bullet]\nkind = \"Penetrator\"\nmoveSpeed = 10\nradius = 0.2\ndamage = 1\nlifeTime = 1\n"
        "explosionRadius = 1\nwidth = 0.1\nspriteSize = 0.5\n";
    std::string line = std::string(key) + " = ";
    size_t at = gun.find(line);
    // Replaces up to the newline but not the newline itself, so the line count stays: "maxSpread =
    // 1" becomes "maxSpread = 181". The key must occur in the text, or replace throws on the npos
    // it is given.
    gun.replace(at, gun.find('\n', at) - at, line + value);
    return gun;
  };
  for (const Case& c : cases) {
    std::string source = text(c.key, c.value), error;
    int line = 1 + int(std::count(source.begin(), source.begin() + std::ptrdiff_t(source.find(c.key)), '\n'));
    EXPECT_FALSE(ParseWeaponData(source, "weapons.toml", error)) << c.key << " = " << c.value;
    // Stops at "must be a" because the range that follows differs from key to key.
    std::string expected = "weapons.toml:" + std::to_string(line) + ": \"" + c.key + "\" must be a";
    EXPECT_EQ(error.rfind(expected, 0), 0u) << c.key << " = " << c.value << ": " << error;
  }
  std::string error;
  // Puts back the value already there, which shows that the unchanged text loads and each refusal
  // is due to the swapped value.
  EXPECT_TRUE(ParseWeaponData(text("damage", "1"), "weapons.toml", error)) << error;
}

}  // namespace
}  // namespace lf
