#include "engine/platform.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <csignal>
#include <cstdlib>
#include <string_view>

namespace lf::platform {

namespace {
volatile std::sig_atomic_t g_endRequest = 0;
#ifndef __EMSCRIPTEN__
void OnEndRequest(int signal) { g_endRequest = signal; }
#endif
}  // namespace

void CatchEndRequests() {
  g_endRequest = 0;
#ifndef __EMSCRIPTEN__
  // SDL's own handlers would only queue a quit event, which a headless game never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnEndRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second request is the system's: the process ends
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

int EndRequested() { return int(g_endRequest); }

bool DisplayAvailable(std::string& why) {
  // With no Wayland session to talk to, asking SDL to try one only prints the Wayland
  // library's complaint about XDG_RUNTIME_DIR: try X11, then drawing offscreen.
#ifndef __EMSCRIPTEN__  // in a browser SDL draws on the page's canvas: no X11 to try
  if (!std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("no display (") + SDL_GetError() + ")";
    return false;
  }
  // SDL falls back to drivers that draw nowhere when no display server answers.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string_view name = driver ? driver : "";
  if (name == "dummy" || name == "offscreen") {
    why = "no display (video driver \"" + std::string(name) + "\")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

std::string ExecutableDir() {
  std::string dir;
  if (char* base = SDL_GetBasePath()) {
    dir = base;
    SDL_free(base);
  }
  return dir;
}

uint64_t ClockSeed() { return SDL_GetPerformanceCounter(); }

bool PageFullscreen() {
#ifdef __EMSCRIPTEN__
  // clang-format off
  return EM_ASM_INT({
    return typeof Module.layerfallFullscreen === 'function' && Module.layerfallFullscreen() ? 1 : 0;
  }) != 0;
  // clang-format on
#else
  return false;
#endif
}

void SetPageFullscreen(bool on) {
#ifdef __EMSCRIPTEN__
  // clang-format off
  EM_ASM({
    if (typeof Module.layerfallSetFullscreen === 'function') Module.layerfallSetFullscreen($0 !== 0);
  }, on ? 1 : 0);
  // clang-format on
#else
  (void)on;
#endif
}

bool TouchScreen() {
#ifdef __EMSCRIPTEN__
  // clang-format off
  return EM_ASM_INT({
    return typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches ? 1 : 0;
  }) != 0;
  // clang-format on
#else
  return false;
#endif
}

}  // namespace lf::platform
