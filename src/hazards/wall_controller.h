#pragma once
// A destructible wall tile: tagged "Wall", with the tile-map kit's WallTile beside it. It
// takes hits after a 0.1 s grace that starts on its first frame, flashes on each, and at
// 0 health leaves debris and breaks out of the wall, its neighbours re-picking their sprites.
#include <cfloat>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"

namespace lf {

class SpriteRenderer;
class WallTile;

class WallController : public Component {
  LF_COMPONENT(WallController)

 public:
  int health = 5;             ///< hit points (scene)
  bool isDead = false;        ///< destroyed: every later hit is ignored
  float startLife = FLT_MAX;  ///< game time of the first frame (the grace starts there)
  Ref<SpriteRenderer> sr;     ///< the picture that flashes; refetched at each flash
  Ref<WallTile> tile;         ///< the kit's tile on this object (scene)

  static constexpr float kGrace = 0.1f;  ///< seconds after the first frame in which hits are ignored

  static void RegisterMessages(MessageTable<WallController>& m) { m.On(msg::kTakeDamage, &WallController::TakeDamage); }

  void OnStart() override;
  void TakeDamage(int amount);
};

}  // namespace lf
