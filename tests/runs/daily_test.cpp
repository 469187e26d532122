// The daily challenge's seed: one per UTC day, the same at every time of that day.
#include <gtest/gtest.h>

#include "runs/daily.h"

namespace lf {
namespace {

// Checks that the daily seed follows from the UTC date alone, and that IsDate accepts real
// calendar dates in one fixed spelling. Times go through UtcDate to a text, and DailySeed turns
// that text into the seed, so the hour drops out on the way.
TEST(Daily, EveryTimeOfOneUtcDayGivesTheSameSeedAndTheNextDayAnother) {
  const std::time_t midnight = 1767571200;  // 2026-01-05 00:00:00 UTC
  ASSERT_EQ(UtcDate(midnight), "2026-01-05");
  uint64_t seed = DailySeed(UtcDate(midnight));
  // A day has 86400 seconds, so 86399 is its last one; 86400 and -1 below fall on the neighbouring
  // days.
  for (std::time_t t : {midnight, midnight + 1, midnight + 3600 * 12, midnight + 86399})
    EXPECT_EQ(DailySeed(UtcDate(t)), seed) << UtcDateTime(t);
  EXPECT_NE(DailySeed(UtcDate(midnight + 86400)), seed);
  EXPECT_NE(DailySeed(UtcDate(midnight - 1)), seed);
  EXPECT_EQ(UtcDate(midnight + 86400), "2026-01-06");
}

TEST(Daily, NeighbouringDaysGiveUnrelatedSeeds) {
  EXPECT_NE(DailySeed("2026-01-05"), DailySeed("2026-01-06"));
  EXPECT_NE(DailySeed("2026-01-05"), DailySeed("2026-02-05"));
  // The seed fits in 32 bits although its type holds 64.
  EXPECT_LT(DailySeed("2026-01-05"), 1ull << 32);
}

struct DateCase {
  const char* text;
  bool valid;
};

class DailyDate : public testing::TestWithParam<DateCase> {};

TEST_P(DailyDate, IsReadAsACalendarDate) { EXPECT_EQ(IsDate(GetParam().text), GetParam().valid); }

// Century years are leap years only when 400 divides them, so 2000 passes and 1900 fails.
INSTANTIATE_TEST_SUITE_P(Dates, DailyDate,
                         testing::Values(DateCase{"2026-01-05", true}, DateCase{"2024-02-29", true},
                                         DateCase{"2026-02-29", false}, DateCase{"2000-02-29", true},
                                         DateCase{"1900-02-29", false}, DateCase{"2026-13-01", false},
                                         DateCase{"2026-04-31", false}, DateCase{"2026-1-5", false},
                                         DateCase{"20260105", false}, DateCase{"", false},
                                         DateCase{"2026-01-0x", false}, DateCase{"today", false}),
                         [](const testing::TestParamInfo<DateCase>& info) {
                           std::string name = info.param.text;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           // Test names may not contain dashes, and the index keeps them distinct:
                           // 2026-1-5 becomes Case7_2026_1_5.
                           return "Case" + std::to_string(info.index) + "_" + name;
                         });

}  // namespace
}  // namespace lf
