#include "engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer_backend.h"

namespace lf {

namespace {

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

Renderer::Renderer() : sdl_(std::make_unique<Backend>()) {}
Renderer::~Renderer() { Shutdown(); }

bool Renderer::ready() const { return sdl_->renderer != nullptr; }

// Over a hundred lines on purpose: the renderer's choice made in one place, in the order it is
// tried (headless surface; window; accelerated, batched or software renderer; the font and cursor).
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
#ifdef __EMSCRIPTEN__
    // WebGL's renderer wants an OpenGL window: one made for it from the start is not made again
    // (which would send the game a focus loss, and pause it, at its first frame).
    flags |= SDL_WINDOW_OPENGL;
#else  // a page goes full-screen through the page (SetFullscreen), once it may
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#endif
    b.window = SDL_CreateWindow("Layerfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
#ifndef __EMSCRIPTEN__
    // A window asked for as big as the screen (or bigger) is made as big as fits inside the
    // screen's usable area with its frame, keeping its shape: its bottom is never off-screen.
    SDL_Rect usable{};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (b.window && !options.fullscreen &&
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(b.window), &usable) == 0) {
      SDL_GetWindowBordersSize(b.window, &top, &left, &bottom, &right);
      const int roomW = usable.w - left - right, roomH = usable.h - top - bottom;
      if (roomW > 0 && roomH > 0 && (options.width > roomW || options.height > roomH)) {
        const double k = std::min(double(roomW) / options.width, double(roomH) / options.height);
        SDL_SetWindowSize(b.window, std::max(1, int(options.width * k)), std::max(1, int(options.height * k)));
        SDL_SetWindowPosition(b.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
#endif
    if (!b.window) {
      LF_ERROR("cannot open a window: %s", SDL_GetError());
      Shutdown();
      return false;
    }
    Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!software) b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_ACCELERATED | vsync);
#ifdef __EMSCRIPTEN__
    if (!b.renderer) {
      // Without WebGL the page's pixels come from a window surface the size of the canvas in
      // CSS pixels: a canvas of device pixels would show it in its top-left corner only. The
      // canvas gets CSS-pixel size instead, which the browser stretches over the page.
      SDL_DestroyWindow(b.window);
      b.window = SDL_CreateWindow("Layerfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags & ~Uint32(SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL));
      if (!b.window) {
        LF_ERROR("cannot open a window: %s", SDL_GetError());
        Shutdown();
        return false;
      }
    }
#endif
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
#ifdef __EMSCRIPTEN__
  if (sdl_->window) return platform::PageFullscreen();
#endif
  if (sdl_->window) return (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
  return options_.fullscreen;
}

void Renderer::SetFullscreen(bool on) {
  options_.fullscreen = on;
  if (!sdl_->window) return;
#ifdef __EMSCRIPTEN__
  platform::SetPageFullscreen(on);  // the page's size change comes back as a resize
#else
  bool was = fullscreen();
  if (on && !was) SDL_GetWindowSize(sdl_->window, &windowedW_, &windowedH_);
  if (SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    LF_WARN("fullscreen %s failed: %s", on ? "on" : "off", SDL_GetError());
  // Without a window manager nobody gives the window its old size back, and the layout
  // would stay that of the whole screen.
  if (!on && was && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(sdl_->window, windowedW_, windowedH_);
  UpdateOutputSize();
#endif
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
  if (uiScaleChoice_ > 0) s = std::min(uiScaleChoice_, largestUiScale());
  return std::max(1, s);
}

int Renderer::largestUiScale() const { return std::max(1, int(std::min(output_.y / 360.0f, output_.x / 640.0f))); }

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

bool Renderer::SaveScreenshot(const std::string& path, std::string* error) {
  if (!ready()) {
    if (error) *error = "nothing is drawn";
    return false;
  }
  // A presented window's back buffer is undefined, so draw the last frame's list again.
  if (sdl_->window || !drawnOnce_) Render();
  Image frame = ReadFrame();
  return SavePng(frame, path, error);
}

}  // namespace lf