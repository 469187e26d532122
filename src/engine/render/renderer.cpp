#include "engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "engine/bit_cast.h"
#include "engine/engine.h"
#include "engine/font/pixel_font.h"
#include "engine/image_io.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"

namespace lf {

namespace {

constexpr int kFirstGlyph = 32, kGlyphCount = 95;  // printable ASCII
constexpr int kAtlasColumns = 16;

uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

// Sort key: screen-space last; then sorting layer and order as unsigned 16-bit fields
// (so that negative orders sort first); then submission, which keeps equal keys stable.
uint64_t SortKey(const DrawCommand& c, uint32_t index) {
  uint64_t screen = c.screenSpace ? 1 : 0;
  uint64_t layer = c.screenSpace ? 0 : uint64_t(uint16_t(int32_t(c.layer) + 32768));
  uint64_t order = uint64_t(uint16_t(int32_t(c.order) + 32768));
  return screen << 63 | layer << 47 | order << 31 | uint64_t(index & 0x7FFFFFFFu);
}

#if !defined(__EMSCRIPTEN__) && defined(__linux__)
// Whether OpenGL here is carried out by a software rasteriser (Mesa's llvmpipe on a machine
// without a GPU driver); `name` gets its name and `works` whether OpenGL can be used at all.
// Asks a hidden window of its own, so that the game's window never becomes an OpenGL one
// when it will not draw with OpenGL.
bool OpenGlIsEmulated(std::string& name, bool& works) {
  works = false;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return false;
  bool cpu = false;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    works = true;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (const unsigned char* text = getString ? getString(kGlRenderer) : nullptr) {
      name = reinterpret_cast<const char*>(text);
      for (std::string_view drawnByCpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        cpu = cpu || name.find(drawnByCpu) != std::string::npos;
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return cpu;
}
#endif

}  // namespace

struct Renderer::Backend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // headless target
  bool ownsVideo = false;
  // One texture per sprite-library slot, made the first time a sprite of it is drawn.
  std::vector<SDL_Texture*> textures;
  std::vector<const Image*> textureImages;
  SDL_Texture* white = nullptr;
  SDL_Texture* font = nullptr;
  SDL_Cursor* crosshair = nullptr;
  SDL_Rect glyphs[kGlyphCount]{};
  // Batching (every renderer but the software one): quads of one texture and blend mode
  // in a row go to SDL in one SDL_RenderGeometry call. The software renderer turns
  // geometry back into one blit per quad, so it keeps its plain copies.
  bool batch = false;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  SDL_Texture* batchTexture = nullptr;
  SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
  int batchCalls = 0;

  // The software renderer scales with a slow per-pixel loop, and where a scaled copy
  // crosses the edge of the picture SDL makes (and frees) a temporary surface for it. So
  // there each sprite frame is scaled once to the size it is drawn at, and every frame
  // after that draws it with a plain blit: a row copy for opaque tiles.
  bool software = false;
  struct ScaledKey {
    SDL_Texture* texture;
    int x, y, w, h;  // the source rectangle
    int outW, outH;  // the size drawn
    // How it is drawn (tinted or not, see-through or not, blend mode): SDL sets a texture's
    // blit up anew, with an allocation, whenever that changes, so each way has its own copy.
    int way;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const {
      uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.texture));
      for (int v : {k.x, k.y, k.w, k.h, k.outW, k.outH, k.way}) h = (h ^ uint64_t(uint32_t(v))) * 1099511628211ull;
      return size_t(h);
    }
  };
  std::unordered_map<ScaledKey, SDL_Texture*, ScaledKeyHash> scaled;
  SDL_Texture* whites[16] = {};  // the white pixel for each way of drawing (see ScaledKey::way)
  size_t scaledPixels = 0;
  static constexpr size_t kScaledPixelBudget = size_t(16) << 20;  // 64 MB of ARGB at most

  // Turned copies cost the software renderer three temporary surfaces and a turn every
  // time. Most turned sprites keep their angle (a splat on the floor, a shot in flight),
  // so a turned copy asked for in two frames in a row is turned once into a picture of its
  // own and blitted from then on; one that turns all the time is drawn directly.
  struct TurnedKey {
    SDL_Texture* texture;
    int x, y, w, h;  // the source rectangle
    int outW, outH;  // the size drawn, before turning
    double angle;
    float centerX, centerY;
    int flip;
    uint32_t tint;  // colour and alpha bytes, applied in the picture
    int blend;      // the SDL_BlendMode it is drawn with
    bool operator==(const TurnedKey&) const = default;
  };
  struct TurnedKeyHash {
    size_t operator()(const TurnedKey& k) const {
      uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.texture));
      for (int v : {k.x, k.y, k.w, k.h, k.outW, k.outH, k.flip}) h = (h ^ uint64_t(uint32_t(v))) * 1099511628211ull;
      h = (h ^ k.tint ^ uint64_t(uint32_t(k.blend)) << 32) * 1099511628211ull;
      h = (h ^ BitCast<uint64_t>(k.angle)) * 1099511628211ull;
      for (float v : {k.centerX, k.centerY}) h = (h ^ BitCast<uint32_t>(v)) * 1099511628211ull;
      return size_t(h);
    }
  };
  struct Turned {
    SDL_Texture* texture = nullptr;
    int offsetX = 0, offsetY = 0;  // the picture's corner from the drawn rectangle's corner
    int w = 0, h = 0;
    uint32_t lastUsed = 0;
  };
  std::unordered_map<TurnedKey, Turned, TurnedKeyHash> turned;
  size_t turnedPixels = 0;
  static constexpr size_t kTurnedPixelBudget = size_t(4) << 20;
  static constexpr uint32_t kTurnedKeepFrames = 120;  // unused this long: let go
  // Turned copies asked for last frame and this frame (hashes; 0 is an empty slot).
  static constexpr size_t kSeenSlots = 4096;
  std::vector<uint64_t> seenBefore = std::vector<uint64_t>(kSeenSlots), seenNow = std::vector<uint64_t>(kSeenSlots);
  uint32_t frameNumber = 0;
  bool canTarget = false;

  struct TextureInfo {
    float w = 1, h = 1;
    bool opaque = false;            // every pixel fully covers: drawn without blending when untinted
    SDL_Surface* pixels = nullptr;  // the software renderer's copy to scale from
  };
  std::vector<std::pair<SDL_Texture*, TextureInfo>> infos;  // few textures: a short list

  const TextureInfo& InfoOf(SDL_Texture* t) {
    for (const auto& [tex, info] : infos)
      if (tex == t) return info;
    static const TextureInfo none;
    return none;
  }

  void Flush(SDL_Renderer* r) {
    if (!indices.empty()) {
      SDL_SetTextureBlendMode(batchTexture, batchBlend);
      SDL_RenderGeometry(r, batchTexture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
      batchCalls++;
    }
    vertices.clear();
    indices.clear();
  }

  // One textured quad: `src` of texture `t` onto `dst`, turned by `angle` degrees
  // (clockwise on screen) about `center` (relative to dst), mirrored by `flip`.
  // `opaque`: the source pixels all cover (1), some do not (0), or as the whole texture (-1).
  void Quad(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle, SDL_FPoint center,
            int flip, Color color, Blend blend, int opaque) {
    const TextureInfo& info = InfoOf(t);
    bool covers = opaque < 0 ? info.opaque : opaque > 0;
    SDL_BlendMode mode = blend == Blend::Additive      ? SDL_BLENDMODE_ADD
                         : (covers && color.a >= 1.0f) ? SDL_BLENDMODE_NONE
                                                       : SDL_BLENDMODE_BLEND;
    if (t != batchTexture || mode != batchBlend) {
      Flush(r);
      batchTexture = t;
      batchBlend = mode;
    }
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (src) {
      u0 = float(src->x) / info.w;
      v0 = float(src->y) / info.h;
      u1 = float(src->x + src->w) / info.w;
      v1 = float(src->y + src->h) / info.h;
    }
    if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
    if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
    SDL_Color c{ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    const float xs[4] = {0, dst.w, dst.w, 0}, ys[4] = {0, 0, dst.h, dst.h};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    float cs = 1, sn = 0;
    if (angle != 0) {
      double rad = angle * 0.017453292519943295;
      cs = float(std::cos(rad));
      sn = float(std::sin(rad));
    }
    int base = int(vertices.size());
    for (int i = 0; i < 4; i++) {
      float x = xs[i] - center.x, y = ys[i] - center.y;
      SDL_FPoint p{dst.x + center.x + x * cs - y * sn, dst.y + center.y + x * sn + y * cs};
      vertices.push_back(SDL_Vertex{p, c, SDL_FPoint{us[i], vs[i]}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  }

  SDL_Texture* MakeTexture(const Image& image) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) {
      LF_ERROR("cannot make a %dx%d texture: %s", image.width, image.height, SDL_GetError());
      return nullptr;
    }
    // The software renderer blits fastest between surfaces of its own format.
    std::vector<uint32_t> argb(size_t(image.width) * size_t(image.height));
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width * 4);
    SDL_UpdateTexture(t, nullptr, argb.data(), image.width * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    TextureInfo info{float(image.width), float(image.height), true};
    for (const Rgba8& p : image.pixels)
      if (p.a != 255) {
        info.opaque = false;
        break;
      }
    if (software) {
      info.pixels = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
      if (info.pixels) {
        for (int y = 0; y < image.height; y++)
          std::memcpy(static_cast<uint8_t*>(info.pixels->pixels) + size_t(y) * size_t(info.pixels->pitch),
                      argb.data() + size_t(y) * size_t(image.width), size_t(image.width) * 4);
        SDL_SetSurfaceBlendMode(info.pixels, SDL_BLENDMODE_NONE);
      }
    }
    infos.emplace_back(t, info);
    return t;
  }

  void ForgetScaled() {
    for (auto& [key, texture] : scaled) SDL_DestroyTexture(texture);
    scaled.clear();
    scaledPixels = 0;
  }

  // Frees a texture and everything made from it.
  void DestroyTexture(SDL_Texture* t) {
    if (!t) return;
    for (auto it = turned.begin(); it != turned.end();) {
      if (it->first.texture == t) {
        turnedPixels -= size_t(it->second.w) * size_t(it->second.h);
        SDL_DestroyTexture(it->second.texture);
        it = turned.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = scaled.begin(); it != scaled.end();) {
      if (it->first.texture == t) {
        scaledPixels -= size_t(it->first.outW) * size_t(it->first.outH);
        SDL_DestroyTexture(it->second);
        it = scaled.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(infos, [&](auto& e) {
      if (e.first != t) return false;
      if (e.second.pixels) SDL_FreeSurface(e.second.pixels);
      return true;
    });
    SDL_DestroyTexture(t);
  }

  // `src` of `t` scaled to `w` x `h` with the same nearest-neighbour rule SDL draws with,
  // made the first time it is asked for. Null when it cannot be made.
  SDL_Texture* ScaledCopy(SDL_Texture* t, const SDL_Rect& src, int w, int h, int way) {
    ScaledKey key{t, src.x, src.y, src.w, src.h, w, h, way};
    if (auto it = scaled.find(key); it != scaled.end()) return it->second;
    const TextureInfo& info = InfoOf(t);
    if (!info.pixels || w > 4096 || h > 4096) return nullptr;
    if (scaledPixels + size_t(w) * size_t(h) > kScaledPixelBudget) ForgetScaled();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Rect from = src;
    SDL_Texture* made = nullptr;
    if (SDL_BlitScaled(info.pixels, &from, out, nullptr) == 0) {
      made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      if (made) SDL_UpdateTexture(made, nullptr, out->pixels, out->pitch);
    }
    SDL_FreeSurface(out);
    if (!made) return nullptr;
    scaled.emplace(key, made);
    scaledPixels += size_t(w) * size_t(h);
    return made;
  }

  void ForgetTurned() {
    for (auto& [key, t] : turned) SDL_DestroyTexture(t.texture);
    turned.clear();
    turnedPixels = 0;
  }

  static bool Seen(const std::vector<uint64_t>& set, uint64_t h) {
    for (size_t i = h % kSeenSlots, n = 0; n < 8 && set[i]; i = (i + 1) % kSeenSlots, n++)
      if (set[i] == h) return true;
    return false;
  }
  static void Remember(std::vector<uint64_t>& set, uint64_t h) {
    for (size_t i = h % kSeenSlots, n = 0; n < 8; i = (i + 1) % kSeenSlots, n++)
      if (!set[i] || set[i] == h) {
        set[i] = h;
        return;
      }
  }

  // Once a frame, after drawing: this frame's requests become last frame's, and turned
  // pictures nobody asked for in a while are let go.
  void EndFrame() {
    std::swap(seenBefore, seenNow);
    std::fill(seenNow.begin(), seenNow.end(), 0);
    frameNumber++;
    if (frameNumber % 60 != 0) return;
    for (auto it = turned.begin(); it != turned.end();) {
      if (frameNumber - it->second.lastUsed > kTurnedKeepFrames) {
        turnedPixels -= size_t(it->second.w) * size_t(it->second.h);
        SDL_DestroyTexture(it->second.texture);
        it = turned.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A turned copy on the software renderer (see `turned`), drawn like SDL_RenderCopyExF.
  // The picture is made by SDL's own turning, drawn into a texture at a whole-pixel offset,
  // so that it matches a direct copy pixel for pixel.
  void SoftwareCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                      SDL_FPoint center, int flip) {
    const TextureInfo& info = InfoOf(t);
    SDL_Rect whole{0, 0, int(info.w), int(info.h)};
    const SDL_Rect& from = src ? *src : whole;
    Uint8 cr = 255, cg = 255, cb = 255, ca = 255;
    SDL_GetTextureColorMod(t, &cr, &cg, &cb);
    SDL_GetTextureAlphaMod(t, &ca);
    uint32_t tint = uint32_t(cr) << 24 | uint32_t(cg) << 16 | uint32_t(cb) << 8 | ca;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(t, &mode);
    TurnedKey key{t,     from.x,   from.y,   from.w, from.h, int(dst.w), int(dst.h),
                  angle, center.x, center.y, flip,   tint,   int(mode)};
    Turned* ready = nullptr;
    if (auto it = turned.find(key); it != turned.end()) {
      ready = &it->second;
    } else if (canTarget && key.outW > 0 && key.outH > 0) {
      uint64_t h = TurnedKeyHash{}(key) | 1;
      if (Seen(seenBefore, h)) ready = MakeTurned(r, key);
      else Remember(seenNow, h);
    }
    if (!ready) {
      SDL_RenderCopyExF(r, t, src, &dst, angle, &center, SDL_RendererFlip(flip));
      return;
    }
    ready->lastUsed = frameNumber;
    SDL_SetTextureBlendMode(ready->texture, mode);
    // SDL cuts the rectangle's corner to whole pixels before turning about it.
    SDL_Rect to{int(dst.x) - ready->offsetX, int(dst.y) - ready->offsetY, ready->w, ready->h};
    SDL_RenderCopy(r, ready->texture, nullptr, &to);
  }

  Turned* MakeTurned(SDL_Renderer* r, const TurnedKey& key) {
    // The turned rectangle's bounds about its corner, with a pixel to spare on each side.
    double rad = key.angle * 0.017453292519943295, cs = std::cos(rad), sn = std::sin(rad);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (auto [x, y] : {std::pair{0.0, 0.0},
                        {double(key.outW), 0.0},
                        {0.0, double(key.outH)},
                        {double(key.outW), double(key.outH)}}) {
      double dx = x - key.centerX, dy = y - key.centerY;
      double px = key.centerX + dx * cs - dy * sn, py = key.centerY + dx * sn + dy * cs;
      lo[0] = std::min(lo[0], px), lo[1] = std::min(lo[1], py);
      hi[0] = std::max(hi[0], px), hi[1] = std::max(hi[1], py);
    }
    int ox = 2 - int(std::floor(lo[0])), oy = 2 - int(std::floor(lo[1]));
    int w = int(std::ceil(hi[0])) + ox + 2, h = int(std::ceil(hi[1])) + oy + 2;
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024) return nullptr;
    if (turnedPixels + size_t(w) * size_t(h) > kTurnedPixelBudget) ForgetTurned();
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!picture) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(r);
    if (SDL_SetRenderTarget(r, picture) != 0) {
      SDL_DestroyTexture(picture);
      canTarget = false;
      return nullptr;
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    // Tinted but not blended: the picture holds the tinted pixels, colour and coverage, and
    // is blended when it is drawn (with no tint then, so SDL's fastest blend applies).
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(key.texture, &mode);
    SDL_SetTextureBlendMode(key.texture, SDL_BLENDMODE_NONE);
    SDL_Rect from{key.x, key.y, key.w, key.h};
    SDL_FRect to{float(ox), float(oy), float(key.outW), float(key.outH)};
    SDL_FPoint center{key.centerX, key.centerY};
    SDL_RenderCopyExF(r, key.texture, &from, &to, key.angle, &center, SDL_RendererFlip(key.flip));
    SDL_SetRenderTarget(r, target);
    SDL_SetTextureBlendMode(key.texture, mode);
    Turned& made = turned[key];
    made = Turned{picture, ox, oy, w, h, frameNumber};
    turnedPixels += size_t(w) * size_t(h);
    return &made;
  }

  // A copy on the software renderer, tinted by `color` and blended by `mode`.
  void SoftwareCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, Color color,
                    SDL_BlendMode mode) {
    // SDL cuts the rectangle to whole pixels the same way.
    int w = int(dst.w), h = int(dst.h);
    SDL_Texture* drawn = t;
    const SDL_Rect* from = src;
    SDL_FRect to = dst;
    Uint8 cr = ToByte(color.r), cg = ToByte(color.g), cb = ToByte(color.b), ca = ToByte(color.a);
    int way = ((cr & cg & cb) != 255 ? 1 : 0) | (ca != 255 ? 2 : 0) |
              (mode == SDL_BLENDMODE_NONE    ? 0
               : mode == SDL_BLENDMODE_BLEND ? 4
                                             : 8);
    if (t == white) {
      if (!whites[way]) whites[way] = MakeTexture(Image(1, 1, Rgba8{255, 255, 255, 255}));
      if (whites[way]) drawn = whites[way];
    }
    if (!src && InfoOf(t).w == 1 && InfoOf(t).h == 1) {
      // One colour stretched: cut to the picture here, or SDL makes a temporary surface for
      // a rectangle across its edge.
      int ow = 0, oh = 0;
      SDL_GetRendererOutputSize(r, &ow, &oh);
      int x0 = std::max(int(dst.x), 0), y0 = std::max(int(dst.y), 0);
      int x1 = std::min(int(dst.x) + w, ow), y1 = std::min(int(dst.y) + h, oh);
      if (x1 <= x0 || y1 <= y0) return;
      to = SDL_FRect{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
    } else if (src && w > 0 && h > 0 && (w != src->w || h != src->h)) {
      if (SDL_Texture* ready = ScaledCopy(t, *src, w, h, way)) {
        drawn = ready;
        from = nullptr;
        to.w = float(w);
        to.h = float(h);
      }
    }
    SDL_SetTextureColorMod(drawn, cr, cg, cb);
    SDL_SetTextureAlphaMod(drawn, ca);
    SDL_SetTextureBlendMode(drawn, mode);
    SDL_RenderCopyF(r, drawn, from, &to);
  }

  // Per sprite, whether each frame's pixels all cover (a floor tile does; a shot does not).
  std::unordered_map<const Sprite*, std::vector<uint8_t>> frameOpaque;

  int FrameOpaque(const Sprite& s, int frame) {
    auto it = frameOpaque.find(&s);
    if (it == frameOpaque.end() || it->second.size() != s.frames.size()) {
      std::vector<uint8_t> flags(s.frames.size(), 0);
      for (size_t i = 0; i < s.frames.size() && s.image; i++) {
        const SpriteFrame& f = s.frames[i];
        bool all = f.x >= 0 && f.y >= 0 && f.x + f.w <= s.image->width && f.y + f.h <= s.image->height;
        for (int y = f.y; all && y < f.y + f.h; y++)
          for (int x = f.x; all && x < f.x + f.w; x++) all = s.image->At(x, y).a == 255;
        flags[i] = all ? 1 : 0;
      }
      it = frameOpaque.insert_or_assign(&s, std::move(flags)).first;
    }
    return frame >= 0 && size_t(frame) < it->second.size() ? it->second[size_t(frame)] : 0;
  }

  // Batching renderers: at the first frame every sheet, the font and a white block are
  // packed into atlas pages, so that a run of sprites from different sheets (and the HUD's
  // panels and letters) is one draw call. A sheet added or replaced later gets a texture of
  // its own, as do sheets too big to share a page.
  struct Placed {
    SDL_Texture* page = nullptr;
    const Image* image = nullptr;  // what was packed (a replaced sheet is not this any more)
    int x = 0, y = 0;              // the image's corner in the page
  };
  std::vector<Placed> placed;  // by sprite texture slot
  std::vector<SDL_Texture*> pages;
  bool packed = false;
  Image fontImage;
  Placed fontPlace, whitePlace;
  SDL_Rect whiteTexel{0, 0, 1, 1};  // the middle of the white block, in its page
  static constexpr int kPageSize = 1024, kLargestPacked = 256;

  void Pack() {
    packed = true;
    struct Item {
      const Image* image;
      Placed* place;
    };
    std::vector<Item> items;
    for (const Sprite* s : SpriteLibrary::All())
      if (s->texture >= 0 && size_t(s->texture) >= placed.size()) placed.resize(size_t(s->texture) + 1);
    static const Image whiteBlock(3, 3, Rgba8{255, 255, 255, 255});
    items.push_back({&whiteBlock, &whitePlace});
    if (!fontImage.Empty()) items.push_back({&fontImage, &fontPlace});
    for (const Sprite* s : SpriteLibrary::All())
      if (s->texture >= 0 && s->image && !s->image->Empty() && s->image->width <= kLargestPacked &&
          s->image->height <= kLargestPacked)
        items.push_back({s->image, &placed[size_t(s->texture)]});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.image->height > b.image->height; });
    // Shelves, tallest first; each image with its edge pixels repeated round it, so that
    // sampling at a quad's very edge never reaches a neighbour.
    Image page;
    int x = 0, y = 0, shelf = 0;
    std::vector<Placed*> onPage;
    auto finish = [&] {
      if (onPage.empty()) return;
      SDL_Texture* t = MakeTexture(page);
      if (t) pages.push_back(t);
      for (Placed* p : onPage) p->page = t;
      onPage.clear();
    };
    for (const Item& item : items) {
      const Image& im = *item.image;
      int w = im.width + 2, h = im.height + 2;
      if (x + w > kPageSize) {
        x = 0;
        y += shelf;
        shelf = 0;
      }
      if (page.Empty() || y + h > kPageSize) {
        finish();
        page = Image(kPageSize, kPageSize, Rgba8{0, 0, 0, 0});
        x = y = shelf = 0;
      }
      for (int py = -1; py <= im.height; py++)
        for (int px = -1; px <= im.width; px++)
          page.At(x + 1 + px, y + 1 + py) = im.At(std::clamp(px, 0, im.width - 1), std::clamp(py, 0, im.height - 1));
      *item.place = Placed{nullptr, &im, x + 1, y + 1};
      onPage.push_back(item.place);
      x += w;
      shelf = std::max(shelf, h);
    }
    finish();
    whiteTexel = SDL_Rect{whitePlace.x + 1, whitePlace.y + 1, 1, 1};
  }

  // The texture to draw `s` from, and where its image sits in it.
  SDL_Texture* TextureFor(const Sprite& s, SDL_Point& at) {
    at = SDL_Point{0, 0};
    if (s.texture < 0 || !s.image || s.image->Empty()) return nullptr;
    size_t slot = size_t(s.texture);
    if (batch && !packed) Pack();
    if (slot < placed.size() && placed[slot].page && placed[slot].image == s.image) {
      at = SDL_Point{placed[slot].x, placed[slot].y};
      return placed[slot].page;
    }
    if (slot >= textures.size()) {
      textures.resize(slot + 1, nullptr);
      textureImages.resize(slot + 1, nullptr);
    }
    if (!textures[slot] || textureImages[slot] != s.image) {
      DestroyTexture(textures[slot]);
      textures[slot] = MakeTexture(*s.image);
      textureImages[slot] = s.image;
    }
    return textures[slot];
  }

  void BuildFontAtlas() {
    int cellW = 1;
    for (int i = 0; i < kGlyphCount; i++) cellW = std::max<int>(cellW, PixelFont::Get(char(kFirstGlyph + i)).width);
    const int rows = (kGlyphCount + kAtlasColumns - 1) / kAtlasColumns;
    Image atlas(cellW * kAtlasColumns, PixelFont::kCellHeight * rows);
    for (int i = 0; i < kGlyphCount; i++) {
      const Glyph& g = PixelFont::Get(char(kFirstGlyph + i));
      int x0 = (i % kAtlasColumns) * cellW, y0 = (i / kAtlasColumns) * PixelFont::kCellHeight;
      glyphs[i] = SDL_Rect{x0, y0, g.width, PixelFont::kCellHeight};
      for (int y = 0; y < PixelFont::kCellHeight; y++)
        for (int x = 0; x < g.width; x++)
          if (g.Bit(x, y)) atlas.At(x0 + x, y0 + y) = Rgba8{255, 255, 255, 255};
    }
    font = MakeTexture(atlas);
    white = MakeTexture(Image(1, 1, Rgba8{255, 255, 255, 255}));
    fontImage = std::move(atlas);
  }

  // The letters' and the rectangles' texture and source, from the atlas where there is one.
  SDL_Texture* FontTexture(SDL_Point& at) {
    if (batch && !packed) Pack();
    at = fontPlace.page ? SDL_Point{fontPlace.x, fontPlace.y} : SDL_Point{0, 0};
    return fontPlace.page ? fontPlace.page : font;
  }
  SDL_Texture* WhiteTexture(const SDL_Rect*& src) {
    if (batch && !packed) Pack();
    src = whitePlace.page ? &whiteTexel : nullptr;
    return whitePlace.page ? whitePlace.page : white;
  }

  void Destroy() {
    ForgetScaled();
    ForgetTurned();
    for (SDL_Texture* t : textures) DestroyTexture(t);
    textures.clear();
    textureImages.clear();
    DestroyTexture(white);
    DestroyTexture(font);
    white = font = nullptr;
    for (SDL_Texture* page : pages) DestroyTexture(page);
    pages.clear();
    placed.clear();
    packed = false;
    fontPlace = whitePlace = Placed{};
    for (SDL_Texture*& w : whites) {
      DestroyTexture(w);
      w = nullptr;
    }
    for (auto& [texture, info] : infos)
      if (info.pixels) SDL_FreeSurface(info.pixels);
    infos.clear();
    frameOpaque.clear();
    vertices.clear();
    indices.clear();
    batchTexture = nullptr;
    if (crosshair) {
      SDL_SetCursor(SDL_GetDefaultCursor());
      SDL_FreeCursor(crosshair);
    }
    crosshair = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    window = nullptr;
    surface = nullptr;
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo = false;
  }
};

Renderer::Renderer() : sdl_(std::make_unique<Backend>()) {}
Renderer::~Renderer() { Shutdown(); }

bool Renderer::ready() const { return sdl_->renderer != nullptr; }

bool Renderer::Init(const Options& options) {
  Shutdown();
  options_ = options;
  Backend& b = *sdl_;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // pixel art: nearest neighbour
  if (options.headless) {
    // The software renderer draws into a plain surface: no video subsystem, no device.
    int w = std::max(1, options.width), h = std::max(1, options.height);
    b.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (b.surface) b.renderer = SDL_CreateSoftwareRenderer(b.surface);
    if (!b.renderer) {
      LF_ERROR("cannot make the offscreen renderer: %s", SDL_GetError());
      Shutdown();
      return false;
    }
    backend_ = "software (offscreen)";
  } else {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LF_ERROR("no video: %s", SDL_GetError());
        return false;
      }
      b.ownsVideo = true;
    }
    bool software = false;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#if !defined(__EMSCRIPTEN__) && defined(__linux__)  // a browser's WebGL is the browser's business
    std::string rasteriser;
    bool openGl = false;
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked && std::string_view(asked).substr(0, 6) == "opengl") flags |= SDL_WINDOW_OPENGL;
    if (!asked) {
      if (OpenGlIsEmulated(rasteriser, openGl)) {
        // Then SDL's own 2D blitter, writing straight into the window's pixels, costs far less.
        LF_INFO("OpenGL here is %s, drawn by the CPU: drawing with SDL's software renderer", rasteriser.c_str());
        software = true;
      } else if (openGl) {
        // The renderer will be OpenGL: a window made for it from the start is not made again
        // (which would take the keyboard focus away and pause the game as it starts).
        flags |= SDL_WINDOW_OPENGL;
      }
    }
#endif
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    b.window = SDL_CreateWindow("Layerfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
    if (!b.window) {
      LF_ERROR("cannot open a window: %s", SDL_GetError());
      Shutdown();
      return false;
    }
    Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!software) b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!b.renderer) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window's own pixels, not a GL texture
      b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!b.renderer) {
      LF_ERROR("cannot make a renderer: %s", SDL_GetError());
      Shutdown();
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(b.renderer, &info);
    bool hardware = info.flags & SDL_RENDERER_ACCELERATED;
    b.batch = !(info.flags & SDL_RENDERER_SOFTWARE) && std::string_view(info.name ? info.name : "") != "software";
    backend_ = info.name ? info.name : "unknown";
    LF_INFO("drawing with %s (%s%s)", backend_.c_str(), hardware ? "hardware" : "software",
            (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "");
  }
  SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_BLEND);
  if (options.batching == 1) b.batch = true;
  b.software = !b.batch;
  {
    SDL_RendererInfo info{};
    b.canTarget = SDL_GetRendererInfo(b.renderer, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
  }
  b.BuildFontAtlas();
  UpdateOutputSize();
  return true;
}

void Renderer::Shutdown() {
  if (sdl_) sdl_->Destroy();
  drawnOnce_ = false;
}

void Renderer::UpdateOutputSize() {
  Backend& b = *sdl_;
  int w = 0, h = 0;
  if (b.renderer) SDL_GetRendererOutputSize(b.renderer, &w, &h);
  if (w > 0 && h > 0) {
    if (output_ != Vec2(float(w), float(h))) {  // drawn at other sizes now
      b.ForgetScaled();
      b.ForgetTurned();
    }
    output_ = Vec2(float(w), float(h));
  }
  int ww = w, wh = h;
  if (b.window) SDL_GetWindowSize(b.window, &ww, &wh);
  window_ = ww > 0 && wh > 0 ? Vec2(float(ww), float(wh)) : output_;
  camera().SetViewport(output_, window_);
}

void Renderer::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT &&
      (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
       e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)) {
    UpdateOutputSize();
  } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    bool alt = e.key.keysym.mod & KMOD_ALT;
    if (e.key.keysym.sym == SDLK_F11 || (alt && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)))
      SetFullscreen(!fullscreen());
  }
}

void Renderer::SetPointerShape(PointerShape shape) {
  if (shape == pointerShape_) return;
  pointerShape_ = shape;
  Backend& b = *sdl_;
  if (!b.window) return;  // headless: only remembered
  if (shape == PointerShape::Crosshair) {
    if (!b.crosshair) b.crosshair = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    if (b.crosshair) SDL_SetCursor(b.crosshair);
  } else {
    SDL_SetCursor(SDL_GetDefaultCursor());
  }
}

bool Renderer::fullscreen() const {
  if (sdl_->window) return (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
  return options_.fullscreen;
}

void Renderer::SetFullscreen(bool on) {
  options_.fullscreen = on;
  if (!sdl_->window) return;
  bool was = fullscreen();
  if (on && !was) SDL_GetWindowSize(sdl_->window, &windowedW_, &windowedH_);
  if (SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    LF_WARN("fullscreen %s failed: %s", on ? "on" : "off", SDL_GetError());
  // Without a window manager nobody gives the window its old size back, and the layout
  // would stay that of the whole screen.
  if (!on && was && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(sdl_->window, windowedW_, windowedH_);
  UpdateOutputSize();
}

void Renderer::SetVsync(bool on) {
  options_.vsync = on;
  if (sdl_->window && sdl_->renderer && SDL_RenderSetVSync(sdl_->renderer, on ? 1 : 0) != 0)
    LF_WARN("vsync %s failed: %s", on ? "on" : "off", SDL_GetError());
}

bool Renderer::presentWaitsForDisplay() const {
  const Backend& b = *sdl_;
  if (!b.window || !b.renderer || !b.batch || !options_.vsync) return false;
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(b.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

double Renderer::refreshRate() const {
  SDL_DisplayMode mode{};
  if (sdl_->window && SDL_GetWindowDisplayMode(sdl_->window, &mode) == 0 && mode.refresh_rate >= 24)
    return double(std::min(mode.refresh_rate, 360));
  return 60.0;
}

int Renderer::uiScale() const {
  // Whole steps keep the pixel font crisp; the width term keeps a tall, narrow screen
  // from getting a canvas too narrow for the HUD.
  int s = int(std::min(output_.y / 480.0f, output_.x / 640.0f));
  if (uiScaleChoice_ > 0) s = std::min(uiScaleChoice_, int(std::min(output_.y / 360.0f, output_.x / 640.0f)));
  return std::max(1, s);
}

Vec2 Renderer::canvasSize() const {
  float s = float(uiScale());
  return {output_.x / s, output_.y / s};
}

CameraSystem& Renderer::camera() {
  if (camera_) return *camera_;
  if (Engine* e = Engine::current()) return e->camera();
  static CameraSystem fallback;
  return fallback;
}

void Renderer::AddDrawable(Drawable* d) {
  if (!d || d->drawIndex_ >= 0) return;
  d->drawIndex_ = int32_t(drawables_.size());
  drawables_.push_back(d);
}

void Renderer::RemoveDrawable(Drawable* d) {
  // Each drawable knows its place: a mass removal costs one step per drawable.
  if (!d || d->drawIndex_ < 0 || size_t(d->drawIndex_) >= drawables_.size() || drawables_[size_t(d->drawIndex_)] != d)
    return;
  drawables_[size_t(d->drawIndex_)] = nullptr;
  d->drawIndex_ = -1;
  holes_++;
}

void Renderer::Compact() {
  if (holes_ == 0) return;
  size_t kept = 0;
  for (Drawable* d : drawables_)
    if (d) {
      d->drawIndex_ = int32_t(kept);
      drawables_[kept++] = d;
    }
  drawables_.resize(kept);
  holes_ = 0;
}

void Renderer::AfterLogicFrame(Scene&) {
  clock_.frame++;
  // Interpolation needs the placements of the two logic frames before a drawn frame; a
  // headless run that draws only at its end records nothing in between.
  bool record = !options_.headless || clock_.frame <= lastDrawnFrame_ + 2;
  if (!record) {
    // Nothing walks the list then: the holes only have to stay a small part of it.
    if (holes_ * 4 > drawables_.size()) Compact();
    recording_ = false;
    return;
  }
  Compact();
  if (!recording_) clock_.recordingSince = clock_.frame;
  recording_ = true;
  for (size_t i = 0; i < drawables_.size(); i++)
    if (Drawable* d = drawables_[i]) d->AfterLogicFrame(clock_);
}

void Renderer::Draw(Scene&, float alpha) {
  if (!ready()) return;
  Compact();
  UpdateOutputSize();
  lastDrawnFrame_ = clock_.frame;
  list_.Clear();
  // Histories are fresh only if they were recorded after the newest logic frame.
  list_.clock = clock_;
  if (!recording_) list_.clock.frame = ~uint64_t(0);
  for (size_t i = 0; i < drawables_.size(); i++)
    if (Drawable* d = drawables_[i]) d->Collect(list_, alpha);

  const auto& cmds = list_.commands();
  keys_.clear();
  for (size_t i = 0; i < cmds.size(); i++) keys_.push_back(SortKey(cmds[i], uint32_t(i)));
  std::sort(keys_.begin(), keys_.end());

  Render();
  drawnOnce_ = true;
  if (sdl_->window) SDL_RenderPresent(sdl_->renderer);
}

void Renderer::Render() {
  SDL_Renderer* r = sdl_->renderer;
  SDL_SetRenderDrawColor(r, ToByte(clearColor_.r), ToByte(clearColor_.g), ToByte(clearColor_.b), 255);
  SDL_RenderClear(r);
  info_ = FrameInfo{};
  info_.commands = int(keys_.size());
  const auto& cmds = list_.commands();
  sdl_->batchCalls = 0;
  for (uint64_t key : keys_) RenderCommand(cmds[size_t(key & 0x7FFFFFFFu)]);
  if (sdl_->batch) sdl_->Flush(r);
  info_.batches = sdl_->batchCalls;
  sdl_->EndFrame();
}

void Renderer::RenderCommand(const DrawCommand& c) {
  Backend& b = *sdl_;
  SDL_Renderer* r = b.renderer;
  const CameraSystem& cam = camera();
  const bool world = !c.screenSpace;
  // Output pixels per unit of the command: world units through the camera, or canvas pixels.
  const float k = world ? cam.pixelsPerUnit() : float(uiScale());
  auto toOutput = [&](Vec2 p) { return world ? cam.WorldToOutput(p) : p * k; };
  if (c.color.a <= 0) return;  // fully transparent: nothing to blend or add

  // Culling of world commands against the view (with the shake already in it).
  if (world && c.kind != DrawCommand::Kind::Text) {
    Rect view = cam.viewRect();
    Vec2 lo, hi;
    if (c.kind == DrawCommand::Kind::Sprite) {
      if (!c.sprite || c.sprite->frames.empty()) return;
      const SpriteFrame& f = c.sprite->frames[size_t(std::clamp(c.frame, 0, int(c.sprite->frames.size()) - 1))];
      // Width plus height bounds the distance from any pivot to any corner.
      float reach = (f.w + f.h) / f.pixelsPerUnit * std::max(std::fabs(c.scale.x), std::fabs(c.scale.y));
      lo = c.position - Vec2(reach, reach);
      hi = c.position + Vec2(reach, reach);
    } else if (c.kind == DrawCommand::Kind::Line) {
      lo = Vec2(std::min(c.position.x, c.position2.x), std::min(c.position.y, c.position2.y)) - Vec2(c.width, c.width);
      hi = Vec2(std::max(c.position.x, c.position2.x), std::max(c.position.y, c.position2.y)) + Vec2(c.width, c.width);
    } else {
      lo = c.position;
      hi = c.position + c.position2;
    }
    if (hi.x < view.min.x || lo.x > view.max.x || hi.y < view.min.y || lo.y > view.max.y) {
      info_.culled++;
      return;
    }
  }

  int opaque = -1;  // how far the source covers: set below for sprites
  // Opaque and untinted: no blending at all (a row copy on the software renderer).
  auto plainMode = [&](SDL_Texture* t) {
    bool covers = opaque < 0 ? b.InfoOf(t).opaque : opaque > 0;
    return c.blend == Blend::Additive      ? SDL_BLENDMODE_ADD
           : (covers && c.color.a >= 1.0f) ? SDL_BLENDMODE_NONE
                                           : SDL_BLENDMODE_BLEND;
  };
  auto prepare = [&](SDL_Texture* t) {
    if (b.batch) return;  // the tint goes into the vertices, the blend mode with the batch
    SDL_SetTextureColorMod(t, ToByte(c.color.r), ToByte(c.color.g), ToByte(c.color.b));
    SDL_SetTextureAlphaMod(t, ToByte(c.color.a));
    // A turned picture leaves corners that must not cover what is below.
    SDL_SetTextureBlendMode(t, c.blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  };
  // A plain or a turned copy: straight to SDL, or into the batch.
  auto copy = [&](SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst) {
    if (b.batch) b.Quad(r, t, src, dst, 0, SDL_FPoint{0, 0}, 0, c.color, c.blend, opaque);
    else b.SoftwareCopy(r, t, src, dst, c.color, plainMode(t));
  };
  auto copyEx = [&](SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, double angle, SDL_FPoint center,
                    int flip) {
    if (b.batch) b.Quad(r, t, src, dst, angle, center, flip, c.color, c.blend, opaque);
    else b.SoftwareCopyEx(r, t, src, dst, angle, center, flip);
  };

  switch (c.kind) {
    case DrawCommand::Kind::Sprite: {
      if (!c.sprite || c.sprite->frames.empty()) return;
      const Sprite& s = *c.sprite;
      const SpriteFrame& f = s.frames[size_t(std::clamp(c.frame, 0, int(s.frames.size()) - 1))];
      SDL_Point at;
      SDL_Texture* t = b.TextureFor(s, at);
      if (!t) return;
      opaque = b.FrameOpaque(s, std::clamp(c.frame, 0, int(s.frames.size()) - 1));
      float unit = world ? 1.0f / f.pixelsPerUnit : 1.0f;  // image pixels to world units / canvas pixels
      float w = f.w * unit * c.scale.x * k, h = f.h * unit * c.scale.y * k;
      bool fx = c.flipX != (w < 0), fy = c.flipY != (h < 0);
      w = std::fabs(w);
      h = std::fabs(h);
      // Flipping mirrors the picture about its pivot, so the pivot moves in the rect.
      float px = (fx ? 1.0f - f.pivotX : f.pivotX) * w, py = (fy ? 1.0f - f.pivotY : f.pivotY) * h;
      Vec2 p = toOutput(c.position);
      SDL_Rect src{f.x + at.x, f.y + at.y, f.w, f.h};
      SDL_FRect dst{p.x - px, p.y - py, w, h};
      if (c.rotation == 0 && !fx && !fy) {
        copy(t, &src, dst);
      } else {
        prepare(t);
        SDL_FPoint center{px, py};
        int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
        // SDL turns clockwise on a y-down screen; the game's angles are counter-clockwise.
        copyEx(t, &src, dst, -double(c.rotation), center, flip);
      }
      break;
    }
    case DrawCommand::Kind::Line: {
      Vec2 a = toOutput(c.position), e = toOutput(c.position2), d = e - a;
      float len = d.Length(), w = std::max(1.0f, c.width * k);
      if (len < 1e-3f) return;
      const SDL_Rect* whiteSrc = nullptr;
      SDL_Texture* t = b.WhiteTexture(whiteSrc);
      SDL_Rect src = whiteSrc ? *whiteSrc : SDL_Rect{0, 0, 1, 1};
      if (c.sprite && !c.sprite->frames.empty()) {
        const SpriteFrame& f = c.sprite->frames[size_t(std::clamp(c.frame, 0, int(c.sprite->frames.size()) - 1))];
        SDL_Point at;
        if (SDL_Texture* st = b.TextureFor(*c.sprite, at)) {
          t = st;
          src = SDL_Rect{f.x + at.x, f.y + at.y, f.w, f.h};
        }
      }
      // A quad from a to e, `w` thick, turned about the middle of its start edge.
      SDL_FRect dst{a.x, a.y - w * 0.5f, len, w};
      SDL_FPoint center{0, w * 0.5f};
      double angle = std::atan2(double(d.y), double(d.x)) * 57.29577951308232;
      prepare(t);
      copyEx(t, &src, dst, angle, center, 0);
      break;
    }
    case DrawCommand::Kind::Rect: {
      // Screen space: top-left corner and size; world: the lower-left corner and size.
      Vec2 size = c.position2 * k;
      Vec2 p = world ? toOutput(c.position + Vec2(0, c.position2.y)) : toOutput(c.position);
      SDL_FRect dst{p.x, p.y, std::fabs(size.x), std::fabs(size.y)};
      const SDL_Rect* whiteSrc = nullptr;
      SDL_Texture* white = b.WhiteTexture(whiteSrc);
      if (c.rotation == 0) {
        copy(white, whiteSrc, dst);
      } else {
        prepare(white);
        SDL_FPoint center{dst.w * 0.5f, dst.h * 0.5f};
        copyEx(white, whiteSrc, dst, -double(c.rotation), center, 0);
      }
      break;
    }
    case DrawCommand::Kind::Text: {
      if (!c.text || !*c.text || !b.font) return;
      std::string_view text(c.text);
      float px;  // output pixels per font pixel, whole so that the letters stay crisp
      Vec2 top;
      if (world) {
        px = std::max(1.0f, std::round(c.scale.x * k));
        int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
        float width = float(PixelFont::MeasureWidth(text)) * px;
        float height = float((lines - 1) * PixelFont::kLineHeight + PixelFont::kAscent) * px;
        Vec2 centre = toOutput(c.position);
        top = Vec2(std::round(centre.x - width * 0.5f), std::round(centre.y - height * 0.5f));
      } else {
        px = float(std::max(1, c.textScale) * uiScale());
        top = toOutput(c.position);
      }
      SDL_Point fontAt;
      SDL_Texture* font = b.FontTexture(fontAt);
      float penX = top.x, penY = top.y;
      for (char ch : text) {
        if (ch == '\n') {
          penX = top.x;
          penY += PixelFont::kLineHeight * px;
          continue;
        }
        const Glyph& g = PixelFont::Get(ch);
        unsigned u = static_cast<unsigned char>(ch);
        int index = (u < 32 || u > 126) ? '?' - kFirstGlyph : int(u) - kFirstGlyph;
        if (g.width > 0) {
          SDL_FRect dst{penX, penY, g.width * px, PixelFont::kCellHeight * px};
          SDL_Rect glyph = b.glyphs[index];
          glyph.x += fontAt.x;
          glyph.y += fontAt.y;
          copy(font, &glyph, dst);
        }
        penX += g.advance * px;
      }
      break;
    }
  }
  info_.drawn++;
}

Image Renderer::ReadFrame() {
  if (!ready()) return {};
  int w = int(output_.x), h = int(output_.y);
  Image image(w, h);
  if (SDL_RenderReadPixels(sdl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), w * 4) != 0) {
    LF_ERROR("cannot read the frame back: %s", SDL_GetError());
    return {};
  }
  for (Rgba8& p : image.pixels) p.a = 255;  // the frame is opaque
  return image;
}

bool Renderer::SaveScreenshot(const std::string& path) {
  if (!ready()) return false;
  // A presented window's back buffer is undefined, so draw the last frame's list again.
  if (sdl_->window || !drawnOnce_) Render();
  Image frame = ReadFrame();
  return SavePng(frame, path);
}

}  // namespace lf
