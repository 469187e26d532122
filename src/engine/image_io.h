#pragma once
// PNG files to and from lf::Image, for screenshots and for looking at the
// generated art outside the game.
#include <optional>
#include <string>

#include "engine/image.h"

namespace lf {

/// Writes `image` as an 8-bit RGBA PNG. Returns false (and logs nothing) if the
/// image is empty or the file cannot be written.
bool SavePng(const Image& image, const std::string& path);

/// Reads a PNG (or any format the image loader knows) and converts it to RGBA8.
/// Returns nothing if the file is missing or cannot be decoded.
std::optional<Image> LoadPng(const std::string& path);

}  // namespace lf
