// The portable number formatting (used where the standard library lacks the floating-point
// forms of to_chars and from_chars) must write and read exactly what the standard forms do,
// or traces written on the web would differ from the desktop's.
#include "engine/chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace lf {
namespace {

// Called without a format or precision, std::to_chars writes the shortest text that reads back as
// the same float. It adds no terminating zero, so the string is built from the buffer's start up
// to the returned end pointer.
std::string Standard(float v) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// FloatToChars returns the end pointer itself, not a result struct, and the string is cut there in
// the same way.
std::string Portable(float v) {
  char buffer[64];
  return std::string(buffer, portable::FloatToChars(buffer, buffer + sizeof buffer, v));
}

TEST(PortableChars, WritesWhatToCharsWritesForChosenValues) {
  // Both zeros are here because the sign must be written, then values on either side of the switch
  // to exponent form, and the extremes: the largest float, the smallest normal one and the
  // smallest subnormal.
  const float values[] = {0.0f,         -0.0f,       1.0f,        -1.0f,           0.1f,
                          0.5f,         1.5f,        10.0f,       100.0f,          1e6f,
                          1234567.0f,   1e7f,        16777216.0f, 1e10f,           3.4028235e38f,
                          1e-4f,        1e-5f,       0.00012345f, 1.17549435e-38f, 1.4e-45f,
                          0.016666668f, 1.0f / 3.0f, 20.000002f,  -19.999998f,     123456.79f,
                          1e-3f};
  for (float v : values) EXPECT_EQ(Portable(v), Standard(v)) << "value bits " << std::bit_cast<uint32_t>(v);
}

// Every 4099th bit pattern: every exponent, many mantissas, both signs.
TEST(PortableChars, WritesWhatToCharsWritesAcrossTheRange) {
  int compared = 0;
  // The counter has 64 bits because a 32-bit one would wrap and the loop would not end. About
  // 1,047,800 patterns are visited; skipping infinities and NaNs, 1 in 256, leaves about
  // 1,043,700, above the minimum checked below.
  for (uint64_t bits = 0; bits <= 0xffffffffull; bits += 4099) {
    float v = std::bit_cast<float>(uint32_t(bits));
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(Portable(v), Standard(v)) << "value bits " << bits;
    compared++;
  }
  EXPECT_GT(compared, 1000000);
}

TEST(PortableChars, ReadsWhatFromCharsReads) {
  const char* texts[] = {"0",    "-0", "1.5",   "-2.25", "1e10", "1e-45", "3.4028235e38", "0.016666668",
                         ".5",   "5.", "1e",    "12abc", "",     "+1",    " 1",           "abc",
                         "0x10", "-",  "1e400", "inf",   "-inf", "nan",   "7.0e-3xyz"};
  for (const char* t : texts) {
    std::string s = t;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // Both forms start from the same value, and it is compared after a successful read. The error
    // code and the stopping point must agree in every case, as with "12abc", where reading stops
    // after two characters.
    float a = 42, b = 42;
    auto sa = std::from_chars(first, last, a);
    auto pa = portable::FromChars(first, last, b);
    EXPECT_EQ(int(pa.ec), int(sa.ec)) << "float \"" << t << "\"";
    EXPECT_EQ(pa.ptr - first, sa.ptr - first) << "float \"" << t << "\"";
    // NaN is left out because its bits may differ. Comparing bits tells "-0" from "0", which
    // compare equal as floats.
    if (sa.ec == std::errc() && !std::isnan(a)) {
      EXPECT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)) << t;
    }
    double c = 42, d = 42;
    auto sd = std::from_chars(first, last, c);
    auto pd = portable::FromChars(first, last, d);
    EXPECT_EQ(int(pd.ec), int(sd.ec)) << "double \"" << t << "\"";
    EXPECT_EQ(pd.ptr - first, sd.ptr - first) << "double \"" << t << "\"";
    if (sd.ec == std::errc() && !std::isnan(c)) {
      EXPECT_EQ(c, d) << t;
    }
  }
}

}  // namespace
}  // namespace lf
