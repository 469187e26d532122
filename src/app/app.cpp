#include "app/app.h"

#include "engine/engine.h"

namespace lf {
int RunApp(int, char**) {
  EngineOptions o;
  Engine engine(o);
  engine.Run(2.0);
  return 0;
}
}  // namespace lf
