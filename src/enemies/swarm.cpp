#include "enemies/swarm.h"

#include <algorithm>

#include "core/messages.h"
#include "core/object_pool.h"
#include "enemies/mouther.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"

namespace lf {

void MoutherSwarm::OnWarmUp() { gameObject().scene().ReserveChildren(gameObject(), size_t(std::max(swarmSize, 0))); }

void MoutherSwarm::Go() {
  rb = gameObject().Get<Rigidbody>();
  if (fullSize_ < 0) fullSize_ = swarmSize;
  // A second "Go" while members live adds a full size to those still counted.
  if (!released_) swarmSize = 0;
  released_ = true;
  ObjectPool* pool = ObjectPool::current;
  if (!pool) return;
  const Vec3 centre = gameObject().position();
  for (int i = 0; i < fullSize_; i++) {
    GameObject* m = pool->Instantiate("Mouther");
    if (!m) break;
    m->SetParent(&gameObject(), false);
    m->SetPosition(centre);
    swarmSize++;
  }
  if (swarmSize == 0) {  // the pool had nothing to give: nothing will ever end this swarm
    released_ = false;
    gameObject().SetActive(false);
  }
}

void MoutherSwarm::OnUpdate() {
  PlayerController* player = PlayerController::current;
  if (fullSize_ < 0 || !player) return;  // idle until its first "Go"
  targetDirection = player->gameObject().position2() - gameObject().position2();
  const Vec2 velocity = targetDirection.Normalized() * moveSpeed;
  if (Rigidbody* body = rb.Get()) {
    body->SetVelocity(velocity);
  } else {
    // The game's swarm has no body: it moves its own placement, after the physics step,
    // so every mouther below it is carried along alike and wobbles on top of that.
    gameObject().SetPosition(gameObject().position2() + velocity * Time::deltaTime());
  }
}

void MoutherSwarm::ThisDied(Mouther* child) {
  if (!child) return;
  swarmSize--;
  GameObject& dead = child->gameObject();
  dead.SetActive(false);
  if (swarmSize != 0) return;
  released_ = false;
  if (PickupDropper* dropper = PickupDropper::current) {
    const Vec3 at = dead.position();
    for (int i = 0; i < kPickupChances; i++) dropper->SpawnPickupWithChance(at);
  }
  gameObject().SetActive(false);
}

void GoWhenPlaced::OnStart() {
  if (!went_) Send(&gameObject(), msg::kGo);
}

}  // namespace lf
