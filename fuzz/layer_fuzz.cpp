// Layer files as a careless level designer or a damaged disk would write them: the parser
// must refuse or accept, never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "arena/layer_file.h"
#include "arena/layer_template.h"
#include "content/game_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The enemies' letters and item kinds, as the game has them.
  static const bool records = (lf::content::AddEnemyRecords(), true);
  (void)records;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lf::LayerTemplate layer;
  std::string error;
  lf::ParseLayerFile(text, "fuzz.txt", layer, error);
  return 0;
}
