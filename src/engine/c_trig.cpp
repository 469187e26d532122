// The C library's sinf, cosf and sincosf, for the whole program: Box2D turns its bodies
// with them (every rotation it makes of a body's angle), and C libraries differ in the
// last bit for some arguments (Windows' mingw-w64 from glibc for about 1 in 80 floats, and
// glibc on x86-64 picks code by whether the processor has fused multiply-add), so a tank
// boss that turns would play out differently from one machine to the next. These are the
// game's own (engine/math.h), the same bits everywhere. They live in the executable
// itself: a shared Box2D calls them in place of the C library's (as it does the program's
// malloc); on Windows, where the C library's sit in one object with others the program
// needs, the link sends every call of the three here instead (ld's --wrap, in
// cmake/Windows.cmake).
#include <cmath>

#include "engine/math.h"

#if defined(_WIN32)
#define LF_C_NAME(name) __asm__("__wrap_" #name)
#else
#define LF_C_NAME(name)
#endif
// As the C library declares them (glibc: they throw nothing).
#if defined(__GLIBC__)
#define LF_C_NOTHROW __THROW
#else
#define LF_C_NOTHROW
#endif

// The browser build takes them too, so that a run played in a browser plays the same
// on a desktop or the boards service, whatever its C library would round.
extern "C" {
float sinf(float x) LF_C_NOTHROW LF_C_NAME(sinf);
float cosf(float x) LF_C_NOTHROW LF_C_NAME(cosf);
void sincosf(float x, float* s, float* c) LF_C_NOTHROW LF_C_NAME(sincosf);

float sinf(float x) LF_C_NOTHROW { return lf::Sin(x); }
float cosf(float x) LF_C_NOTHROW { return lf::Cos(x); }
void sincosf(float x, float* s, float* c) LF_C_NOTHROW { lf::SinCos(x, *s, *c); }
}
