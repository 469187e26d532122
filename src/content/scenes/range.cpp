#include "content/scenes/range.h"

#include "content/scenes/main.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"

namespace lf::content {

void BuildRangeScene(Scene& scene) {
  AddSpine(scene);
  // Splitters to try shots and beams against: a laser fired right from the start lights
  // the first, whose straight beam lights the second, whose side beams light two more.
  // The vehicle starts at the centre of cell (0, 0), so the chain runs along y = 0.5.
  const Vec2 spots[] = {{5.5f, 0.5f},  {12.5f, 0.5f},   {17.5f, 5.5f}, {17.5f, -4.5f},
                        {-6.5f, 8.5f}, {-10.5f, -6.5f}, {0.5f, -11.5f}};
  for (Vec2 at : spots) {
    GameObject* t = scene.Instantiate("Tower");
    t->SetLocalPosition(at - Vec2(0.5f, 0.5f));  // the root sits on the cell's corner
  }
  // The floor, so the range reads like the arena.
  const Sprite* floor = SpriteLibrary::Get("Floor");
  GameObject& arena = scene.CreateObject("Arena");
  for (int x = -kHalfArena; x < kHalfArena; x++)
    for (int y = -kHalfArena; y < kHalfArena; y++) {
      GameObject& cell = scene.CreateObject("Floor", &arena);
      cell.SetLocalPosition(Vec2(float(x), float(y)));
      SpriteRenderer& sr = cell.Add<SpriteRenderer>();
      sr.sprite = floor;
      sr.SetSortingLayer(sorting::kBottomLayer);
    }
}

}  // namespace lf::content
