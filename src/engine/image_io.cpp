/*
 * Moves pictures between Image and files by way of SDL surfaces, freeing each surface on the
 * failure paths as well.
 */
#include "engine/image_io.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace lf {

bool SavePng(const Image& image, const std::string& path) {
  // SDL trusts the width, height and pitch it is given, so a pixel list of another length would be
  // read out of bounds.
  if (image.Empty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) return false;
  // SDL_PIXELFORMAT_RGBA32 is the byte order r, g, b, a in memory on every
  // platform, which is exactly the layout of Rgba8.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba8*>(image.pixels.data()), image.width, image.height, 32,
                                         image.width * int(sizeof(Rgba8)), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  // The surface only borrows image.pixels; freeing it leaves them alone.
  SDL_FreeSurface(surface);
  return ok;
}

std::optional<Image> LoadPng(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return std::nullopt;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  // Freed before the conversion is checked, so both outcomes release it.
  SDL_FreeSurface(loaded);
  if (!rgba) return std::nullopt;
  Image image(rgba->w, rgba->h);
  if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  // Copied row by row because a surface's pitch may include padding, while Image rows are packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&image.pixels[size_t(y) * size_t(image.width)], src + size_t(y) * size_t(rgba->pitch),
                size_t(image.width) * sizeof(Rgba8));
  if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace lf
