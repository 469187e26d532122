#include "engine/platform.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace lf::platform {

namespace {
volatile std::sig_atomic_t g_endRequest = 0;
#ifndef __EMSCRIPTEN__
void OnEndRequest(int signal) { g_endRequest = signal; }
#endif
}  // namespace

void CatchEndRequests() {
  g_endRequest = 0;
#if defined(_WIN32)
  // SDL's own handlers would only queue a quit event, which a headless game never reads.
  // Windows has no sigaction; its C library resets a handler once it has run, as above.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (int signal : {SIGTERM, SIGINT}) std::signal(signal, OnEndRequest);
#elif !defined(__EMSCRIPTEN__)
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

#ifdef _WIN32
namespace {
std::string Utf8(const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

// A standard stream with nowhere to go (a window program started from a console, or by a
// double click) goes to the console of the program that started this one, if any.
void UseParentConsole() {
  auto nowhere = [](DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
  };
  const bool out = nowhere(STD_OUTPUT_HANDLE), err = nowhere(STD_ERROR_HANDLE);
  if (!out && !err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out) (void)std::freopen("CONOUT$", "w", stdout);
  if (err) (void)std::freopen("CONOUT$", "w", stderr);
}
}  // namespace
#endif

void StartProcess(int& argc, char**& argv) {
#ifdef _WIN32
  UseParentConsole();
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return;
  // Kept for the process's whole life, as argv is.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  texts.clear();
  for (int i = 0; i < n; i++) texts.push_back(Utf8(wide[i]));
  LocalFree(wide);
  pointers.clear();
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  argc = n;
  argv = pointers.data();
#else
  (void)argc;
  (void)argv;
#endif
}

bool DisplayAvailable(std::string& why) {
  // With no Wayland session to talk to, asking SDL to try one only prints the Wayland
  // library's complaint about XDG_RUNTIME_DIR: try X11, then drawing offscreen.
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)  // browsers and Windows have their own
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

#ifdef __EMSCRIPTEN__
// The browser's back (its button, or a phone's back gesture), caught by the page: the game
// takes it as a tap of the system's back key, which is Menu back as Escape is.
extern "C" EMSCRIPTEN_KEEPALIVE void layerfall_back() {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.timestamp = SDL_GetTicks();
    if (SDL_Window* window = SDL_GetKeyboardFocus()) e.key.windowID = SDL_GetWindowID(window);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
  }
}
#endif
