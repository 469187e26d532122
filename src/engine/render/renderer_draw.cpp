// Drawing a frame: every drawable's commands collected into one list, sorted once, then
// each command drawn (batched where the renderer allows).
#include <SDL.h>

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_backend.h"

namespace lf {

namespace {

// Sort key: screen-space last; then sorting layer and order as unsigned 16-bit fields
// (so that negative orders sort first); then submission, which keeps equal keys stable.
uint64_t SortKey(const DrawCommand& c, uint32_t index) {
  uint64_t screen = c.screenSpace ? 1 : 0;
  uint64_t layer = c.screenSpace ? 0 : uint64_t(uint16_t(int32_t(c.layer) + 32768));
  uint64_t order = uint64_t(uint16_t(int32_t(c.order) + 32768));
  return screen << 63 | layer << 47 | order << 31 | uint64_t(index & 0x7FFFFFFFu);
}

}  // namespace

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

// Over a hundred lines on purpose: one case per kind of command, sharing the placement, the
// batching and the software renderer's cached copies set up at its top.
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
      if (c.color.a > 0.01f) {
        const float letter = px * float(PixelFont::kAscent) * (output_.y > 0 ? window_.y / output_.y : 1.0f);
        if (info_.smallestTextPx == 0 || letter < info_.smallestTextPx) info_.smallestTextPx = letter;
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

}  // namespace lf
