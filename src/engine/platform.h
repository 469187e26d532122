#pragma once
// What the app asks of the machine before the engine starts: whether a window can be
// opened, where the executable lives, and a number that differs from run to run.
#include <cstdint>
#include <string>

namespace lf::platform {

/// Called first thing in main: on Windows, the arguments in UTF-8 (as everywhere else in
/// the game; the system hands them over in its own code page) and, for a game started from
/// a console, its output in that console (the game is a window program, so that a
/// player's start opens no console of its own). Elsewhere nothing.
void StartProcess(int& argc, char**& argv);

/// Whether a window can be opened: the video subsystem starts and its driver draws
/// somewhere. When not, false with `why` saying so ("no display (...)"), and the video
/// subsystem is left closed.
bool DisplayAvailable(std::string& why);

/// The folder of the running executable, ending in a separator; empty when unknown.
std::string ExecutableDir();

/// A fast-running hardware counter, for seeding a run nobody asked to repeat.
uint64_t ClockSeed();

/// From now on a request to end the process (SIGTERM, SIGINT, SIGHUP; Ctrl+C) ends the game
/// the way leaving it does, between two frames: EndRequested() turns true and the engine's
/// loop stops. A second request while the game is ending ends the process at once.
void CatchEndRequests();
/// The request that came (its signal number), or 0.
int EndRequested();

/// In a browser full-screen belongs to the page (the Fullscreen API over the whole page, the
/// canvas following its size), not to SDL's canvas: whether the page is full-screen now, and
/// asking it to be or not. Only called in a browser; elsewhere false and nothing.
bool PageFullscreen();
void SetPageFullscreen(bool on);

/// Whether the player points with a finger (a phone's or tablet's touch screen, as the
/// browser tells: its main pointer is coarse). False on the desktop.
bool TouchScreen();

}  // namespace lf::platform
