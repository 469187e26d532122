#include "engine/image_io.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/files.h"

namespace lf {

namespace {

// An SDL stream that appends what is written to a string: the PNG is made in memory and
// written out in one piece, so that a failed write is seen (the image library's own file
// writes do not say).
size_t AppendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
  out->append(static_cast<const char*>(data), size * count);
  return count;
}
Sint64 StringSize(SDL_RWops* rw) { return Sint64(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }
Sint64 StringSeek(SDL_RWops* rw, Sint64, int) { return StringSize(rw); }
int CloseStringStream(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool EncodePng(const Image& image, std::string& out) {
  out.clear();
  if (image.Empty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) return false;
  // SDL_PIXELFORMAT_RGBA32 is the byte order r, g, b, a in memory on every
  // platform, which is exactly the layout of Rgba8.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba8*>(image.pixels.data()), image.width, image.height, 32,
                                         image.width * int(sizeof(Rgba8)), SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  SDL_RWops* rw = SDL_AllocRW();
  bool ok = rw != nullptr;
  if (ok) {
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->write = AppendToString;
    rw->size = StringSize;
    rw->seek = StringSeek;
    rw->close = CloseStringStream;
    ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
  }
  SDL_FreeSurface(surface);
  return ok && !out.empty();
}

bool SavePng(const Image& image, const std::string& path, std::string* error) {
  std::string bytes;
  if (!EncodePng(image, bytes)) {
    if (error) *error = "cannot make a PNG of an empty image";
    return false;
  }
  // Written where it was asked (a screenshot may be aimed at any path), every byte checked.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  int lost = errno;
  if (std::fclose(f) != 0 && ok) ok = false, lost = errno;
  if (!ok && error) *error = "could not write " + path + ": " + std::strerror(lost);
  return ok;
}

std::optional<Image> LoadPng(const std::string& path, std::string* error) {
  std::optional<std::string> bytes = Files::Read(path, FileKind::Image, error);
  if (!bytes) return std::nullopt;
  // The size the header claims is judged before anything is decoded: a few megabytes of
  // file can claim gigabytes of pixels.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
  if (bytes->size() < 33 || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) {
    if (error) *error = path + ": not a PNG image";
    return std::nullopt;
  }
  const uint32_t w = BigEndian32(b + 16), h = BigEndian32(b + 20);
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || uint64_t(w) * h > kMaxImagePixels) {
    if (error)
      *error = path + ": a " + std::to_string(w) + "x" + std::to_string(h) +
               " image, more than the game draws (at most " + std::to_string(kMaxImageSide) + " a side, " +
               std::to_string(kMaxImagePixels) + " pixels)";
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
  SDL_Surface* loaded = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
  if (!loaded || loaded->w != int(w) || loaded->h != int(h)) {
    if (error) *error = path + ": the PNG could not be decoded (" + SDL_GetError() + ")";
    if (loaded) SDL_FreeSurface(loaded);
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (error) *error = path + ": " + SDL_GetError();
    return std::nullopt;
  }
  Image image(rgba->w, rgba->h);
  if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&image.pixels[size_t(y) * size_t(image.width)], src + size_t(y) * size_t(rgba->pitch),
                size_t(image.width) * sizeof(Rgba8));
  if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace lf
