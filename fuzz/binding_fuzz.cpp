// Stored binding strings (from the preferences file): parsed or refused, and a parsed
// binding formats back to a string that parses to the same binding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lf::ActionBinding b;
  if (!lf::Input::ParseBinding(text, b)) return 0;
  std::string again = lf::Input::FormatBinding(b);
  lf::ActionBinding c;
  if (!lf::Input::ParseBinding(again, c) || lf::Input::FormatBinding(c) != again) std::abort();
  lf::InputSource s;
  lf::Input::ParseSource(text, s);
  return 0;
}
