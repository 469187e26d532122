/*
 * Checks that pictures survive being saved and loaded as PNG, and that bad files are refused with
 * a fitting error text. The tests go through real files, whose temporary names carry the process
 * id so that runs side by side do not overwrite each other. Oversized pictures are only claimed,
 * by a hand-built header of a few dozen bytes.
 */
#include "engine/image_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace lf {
namespace {

TEST(ImageIo, PngRoundTripKeepsEveryChannel) {
  Image img(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      img.At(x, y) = {uint8_t(x * 36), uint8_t(y * 60), uint8_t(x * y * 7), uint8_t(255 - x * 30)};
  // The loop's alpha runs from 255 down to 75, so this pixel adds full transparency.
  img.At(0, 0) = {0, 0, 0, 0};
  const auto path =
      (std::filesystem::temp_directory_path() / ("lf_image_io_roundtrip_" + std::to_string(::getpid()) + ".png"))
          .string();
  ASSERT_TRUE(SavePng(img, path));
  const auto back = LoadPng(path);
  // Removed before the checks: a failing ASSERT leaves the test at once and would leave the file
  // behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 5);
  EXPECT_EQ(back->pixels, img.pixels);
}

// A PNG's signature and header claiming w x h pixels, and nothing after: enough for the
// size to be judged (a decoder would allocate w x h first).
std::string PngHeader(uint32_t w, uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  auto be = [&b](uint32_t v) {
    // Highest byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
    for (int i = 3; i >= 0; i--) b.push_back(char(v >> (8 * i)));
  };
  be(13), b += "IHDR", be(w), be(h);
  // The length is given because the text holds zero bytes: as a plain literal it would end after
  // two bytes.
  b += std::string("\x08\x02\x00\x00\x00", 5);
  be(0);  // the chunk's CRC: never reached
  return b;
}

TEST(ImageIo, AnImageClaimingMorePixelsThanTheGameDrawsIsRefusedBeforeDecoding) {
  const auto path =
      (std::filesystem::temp_directory_path() / ("lf_image_io_claims_" + std::to_string(::getpid()) + ".png")).string();
  // The two thin pictures have few pixels in all, so a single side past the limit must be enough
  // to refuse.
  for (auto [w, h] : {std::pair{30000u, 30000u}, {kMaxImageSide + 1, 1u}, {1u, kMaxImageSide + 1}, {8192u, 8192u}}) {
    { std::ofstream(path, std::ios::binary) << PngHeader(w, h); }
    std::string error;
    EXPECT_FALSE(LoadPng(path, &error).has_value()) << w << "x" << h;
    EXPECT_NE(error.find("more than the game draws"), std::string::npos) << error;
  }
  { std::ofstream(path, std::ios::binary) << "GIF89a, not a PNG at all, but long enough"; }
  std::string error;
  EXPECT_FALSE(LoadPng(path, &error).has_value());
  EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
  std::filesystem::remove(path);
}

TEST(ImageIo, AFailedWriteIsReported) {
  Image img(4, 4);
  // On Linux /dev/full can be opened but takes no bytes, while the other path has no folder: two
  // ways for a save to fail.
  for (const char* path : {"/dev/full", "/nonexistent-dir/x.png"}) {
    std::string error;
    EXPECT_FALSE(SavePng(img, path, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

TEST(ImageIo, MissingFileAndEmptyImageFailCleanly) {
  EXPECT_FALSE(LoadPng("no/such/dir/picture.png").has_value());
  const auto path =
      (std::filesystem::temp_directory_path() / ("lf_image_io_empty_" + std::to_string(::getpid()) + ".png")).string();
  EXPECT_FALSE(SavePng(Image{}, path));
}

}  // namespace
}  // namespace lf
