#pragma once
// PNG files to and from lf::Image, for screenshots, drawn art and for looking at the
// generated art outside the game.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/image.h"

namespace lf {

/// The largest image the game decodes: a side, and pixels in all.
constexpr uint32_t kMaxImageSide = 8192;
constexpr uint64_t kMaxImagePixels = uint64_t(16) << 20;

/// `image` as the bytes of an 8-bit RGBA PNG into `out`. False if the image is empty.
bool EncodePng(const Image& image, std::string& out);
/// Writes `image` as an 8-bit RGBA PNG. False (with `error` saying why, if given) if the
/// image is empty or any byte of the file could not be written (a full disk, no folder).
bool SavePng(const Image& image, const std::string& path, std::string* error = nullptr);

/// Reads a PNG and converts it to RGBA8. Nothing (with `error` saying why, if given) if
/// the file is missing, is no regular file, is too big, claims more pixels than
/// kMaxImageSide / kMaxImagePixels allow (judged from its header, before decoding) or
/// cannot be decoded.
std::optional<Image> LoadPng(const std::string& path, std::string* error = nullptr);

}  // namespace lf
