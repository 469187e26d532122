// Enemies, bosses, the splitter tower and enemy shots: hot reds, magentas and
// purples; shots orange-yellow. Fronts face the bottom of the image.
#include "content/art/sheet_maker.h"

namespace lf::art {
namespace {}  // namespace

void AddEnemySheets(std::vector<Sheet>& out) { (void)out; }

}  // namespace lf::art
