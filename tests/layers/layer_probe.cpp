// Compiled (never linked) by the layer tests in CMakeLists.txt with one layer's include
// root: each case includes one header from above that layer, or SDL's, and must fail to
// compile there; with no case chosen it must compile.
#if defined(LF_PROBE_SDL)
#include <SDL.h>
#elif defined(LF_PROBE_GAME)
#include "core/types.h"
#elif defined(LF_PROBE_CONTENT)
#include "content/game_content.h"
#elif defined(LF_PROBE_APP)
#include "app/options.h"
#endif
#include "engine/scene.h"

int LayerProbe() { return 0; }
