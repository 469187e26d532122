// Scripted input files: refused at a line or parsed to lines whose times are finite and
// in order of the file, never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = lf::InputScript::Parse(text, "fuzz.txt", error, [](const std::string& name) { return name == "A"; });
  if (!script) return 0;
  for (const lf::ScriptLine& line : script->lines())
    if (!std::isfinite(line.time) || line.time < 0 || !std::isfinite(line.x) || !std::isfinite(line.y)) std::abort();
  return 0;
}
