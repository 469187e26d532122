// Every weapon but the basic gun comes from exactly one pickup, and back.
#include <gtest/gtest.h>

#include <string>

#include "core/types.h"

namespace lf {
namespace {

TEST(GunPickups, EachGunButTheBasicOneHasItsOwnPickupAndMapsBack) {
  int guns = 0;
  for (int i = 0; i < kGunsCount; i++) {
    const Guns g = Guns(i);
    SCOPED_TRACE(std::string(GunsName(g)));
    std::optional<PickupType> p = PickupOfGun(g);
    if (g == Guns::BasicGun) {
      EXPECT_FALSE(p);
      continue;
    }
    ASSERT_TRUE(p);
    EXPECT_EQ(PickupTypeName(*p), GunsName(g));  // a gun pickup bears its gun's name
    EXPECT_EQ(GunOfPickup(*p), g);
    guns++;
  }
  EXPECT_EQ(guns, kGunsCount - 1);
}

TEST(GunPickups, NoOtherPickupGivesAGun) {
  for (PickupType p : {PickupType::ArmorSmall, PickupType::ArmorMedium, PickupType::ArmorLarge, PickupType::HealthSmall,
                       PickupType::HealthMedium, PickupType::HealthLarge, PickupType::Grinder, PickupType::Triforcater,
                       PickupType::Shield})
    EXPECT_FALSE(GunOfPickup(p)) << PickupTypeName(p);
}

}  // namespace
}  // namespace lf
