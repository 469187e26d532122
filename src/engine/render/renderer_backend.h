#pragma once
// The SDL side of the renderer: the window or offscreen surface, the textures of the sprite
// library and the font, the batches and the software renderer's caches. Private to the
// renderer's own files (renderer.cpp, renderer_draw.cpp); nothing else sees SDL's types.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/bit_cast.h"
#include "engine/font/pixel_font.h"
#include "engine/image_io.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace lf {

constexpr int kFirstGlyph = 32, kGlyphCount = 95;  // printable ASCII
constexpr int kAtlasColumns = 16;

inline uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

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

}  // namespace lf
