/*
 * Takes hits off a wall tile's health and, once none is left, swaps it for pooled debris and
 * removes the tile.
 */
#include "hazards/wall_controller.h"

#include "core/object_pool.h"
#include "effects/flash_for_damage.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/tilemap/wall_tile.h"
#include "engine/time.h"

namespace lf {

// Until this runs startLife is FLT_MAX, so the grace test in TakeDamage turns every hit away.
void WallController::OnStart() { startLife = Time::time(); }

void WallController::TakeDamage(int amount) {
  if (isDead) return;
  // The grace lets a layer's own activation and stray shots of its first moments pass.
  if (!(Time::time() > startLife + kGrace)) return;
  health -= amount;
  sr = gameObject().Get<SpriteRenderer>();
  RestartFlashForDamage(*this, FlashSprites{sr.Get()});
  if (health > 0) return;
  // Set before the break-up, so a hit arriving during it returns at the top.
  isDead = true;
  StopFlashForDamage(*this);
  if (ObjectPool::current)
    if (GameObject* debris = ObjectPool::current->Instantiate("TileDeathParticle"))
      debris->SetPosition(gameObject().position());
  if (WallTile* t = tile.Get()) {
    t->UpdateSprite();
    t->UpdateNeighbours();
    t->RemoveTile();
  }
}

}  // namespace lf
