/*
 * Checks that a small image saved as a PNG and loaded again keeps its size and pixels, and that a
 * missing file or an image without pixels is reported as a failure.
 */
#include "engine/image_io.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lf {
namespace {

TEST(ImageIo, PngRoundTripKeepsEveryChannel) {
  Image img(7, 5);
  // The largest values, 216, 240 and 168, fit in 8 bits, and alpha runs from 255 down to 75.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      img.At(x, y) = {uint8_t(x * 36), uint8_t(y * 60), uint8_t(x * y * 7), uint8_t(255 - x * 30)};
  img.At(0, 0) = {0, 0, 0, 0};
  const auto path = (std::filesystem::temp_directory_path() / "lf_image_io_roundtrip.png").string();
  ASSERT_TRUE(SavePng(img, path));
  const auto back = LoadPng(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 5);
  EXPECT_EQ(back->pixels, img.pixels);
}

TEST(ImageIo, MissingFileAndEmptyImageFailCleanly) {
  EXPECT_FALSE(LoadPng("no/such/dir/picture.png").has_value());
  const auto path = (std::filesystem::temp_directory_path() / "lf_image_io_empty.png").string();
  EXPECT_FALSE(SavePng(Image{}, path));
}

}  // namespace
}  // namespace lf
