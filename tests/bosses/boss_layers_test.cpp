// The shipped boss layers: each brings a boss, the snakes are short enough for the basic
// gun, and every tank starts clear of walls (a wall in its first 0.1 s ignores the crush
// and would hold the tank against it for good) on ground the warning marks all over (a
// player standing there when it arrives would be crushed unwarned).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "arena/layer_file.h"
#include "engine/files.h"

namespace lf {
namespace {

TEST(BossLayers, EachBringsABossAndEveryTankStartsClearOfWalls) {
  Files::SetDataDir(LAYERFALL_DATA_DIR);
  int layers = 0, snakes = 0, tanks = 0;
  for (const std::string& name : Files::ListData("layers", ".txt")) {
    std::string error;
    auto text = Files::ReadData("layers/" + name, &error);
    ASSERT_TRUE(text) << error;
    LayerTemplate layer;
    ASSERT_TRUE(ParseLayerFile(*text, name, layer, error)) << error;
    if (!layer.isBoss) continue;
    layers++;
    int bosses = 0;
    for (const LayerItem& item : layer.items) {
      if (item.templateName == "SnakeBoss") {
        bosses++;
        snakes++;
        const LayerParam* segments = item.Param("segments");
        EXPECT_TRUE(segments && segments->number <= 8) << name << ": a long snake outlasts the layer";
      } else if (item.templateName == "TankBoss") {
        bosses++;
        tanks++;
        for (int x = -20; x < 20; x++)
          for (int y = -20; y < 20; y++) {
            const float dx = std::fabs(float(x) + 0.5f - item.position.x);
            const float dy = std::fabs(float(y) + 0.5f - item.position.y);
            if (dx >= 2.4f || dy >= 2.4f) continue;
            bool marked = false;
            for (const LayerItem& other : layer.items)
              marked = marked || (other.position.x == float(x) && other.position.y == float(y) &&
                                  (other.templateName == "BossArea" || &other == &item));
            EXPECT_TRUE(marked) << name << ": cell " << x << ", " << y << " under the tank is not marked";
          }
        for (const LayerItem& other : layer.items)
          if (other.templateName == "Wall") {
            // The crushing area reaches about 2.2 units from the tank's centre.
            const float dx = std::fabs(other.position.x + 0.5f - item.position.x);
            const float dy = std::fabs(other.position.y + 0.5f - item.position.y);
            EXPECT_TRUE(dx > 3.5f || dy > 3.5f) << name << ": a wall at line " << other.line;
          }
      }
    }
    EXPECT_GE(bosses, 1) << name;
  }
  EXPECT_GE(layers, 3);
  EXPECT_GE(snakes, 1);
  EXPECT_GE(tanks, 1);
}

}  // namespace
}  // namespace lf
