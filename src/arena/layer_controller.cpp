#include "arena/layer_controller.h"

#include <algorithm>
#include <vector>

#include "arena/game_board.h"
#include "core/damage.h"
#include "core/messages.h"
#include "core/object_pool.h"
#include "core/run_facts.h"
#include "core/types.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/tilemap/wall_tile.h"
#include "engine/trace.h"

namespace lf {

namespace {

// One buffer for every activation: made once, reused, so an activation allocates nothing.
ColliderList& QueryBuffer() {
  static ColliderList buffer = [] {
    ColliderList b;
    b.reserve(LayerController::kMaxClearedColliders);
    return b;
  }();
  return buffer;
}

void SpawnDebris(Vec3 at) {
  if (!ObjectPool::current) return;
  if (GameObject* p = ObjectPool::current->Instantiate("TileDeathParticle")) p->SetPosition(at);
}

void Park(SpriteRenderer& sr) {
  sr.SetSortingLayer(sorting::kBottomLayer);
  sr.order = -32768;
  sr.gameObject().SetPosition(kParkingPosition);
}

void TraceLayer(const char* event, const GameObject& layer, bool boss) {
  Trace::Event(event, {{"name", std::string_view(layer.name())}, {"boss", boss}});
}

}  // namespace

bool LayerController::IsOwnItem(const GameObject& o) const {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &gameObject()) return true;
  return false;
}

void LayerController::StageForActivation() {
  TraceLayer("layer_staged", gameObject(), isBossLayer);
  GameBoard* board = GameBoard::current;
  if (!board) return;
  const auto& children = gameObject().children();
  for (size_t k = 0; k < children.size(); k++) {
    GameObject* item = children[k].Get();
    if (!item) continue;
    // There are only as many tiles as cells; a layer holds no more items than that.
    if (size_t(numberOfObjectsToDisable) >= board->warningTiles.size()) break;
    SpriteRenderer* tile = board->warningTiles[size_t(numberOfObjectsToDisable)].Get();
    numberOfObjectsToDisable++;
    if (!tile) continue;
    tile->gameObject().SetPosition(item->position());
    tile->SetSortingLayer(sorting::kNextTilesLayer);
    tile->order = 0;
  }
  StartRoutine("PrepareClearing", PrepareClearing());
}

Routine LayerController::PrepareClearing() {
  for (;;) {
    co_await NextFrame();
    GameBoard* board = GameBoard::current;
    GameObject* container = board ? board->SpawnEffectContainer.Get() : nullptr;
    CompositeCollider* shape = container ? container->Get<CompositeCollider>() : nullptr;
    if (!shape || shape->PrepareStep(kPreparedPerFrame)) co_return;
  }
}

double LayerController::slowestActivationMs = 0;

void LayerController::BecomeActive() {
  // This frame and the next, where the woken items start and join the physics.
  if (Engine* engine = Engine::current()) engine->WatchFrames(2, &slowestActivationMs);
  RunFacts::Tell({RunFact::Kind::LayerActive, 0, false, {}});
  TraceLayer("layer_active", gameObject(), isBossLayer);
  StopRoutine("PrepareClearing");  // whatever it did not gather, the rebuild does
  const auto& children = gameObject().children();
  {
    // The layer's walls join one another as they wake: each picks its sprite once, after all.
    WallTile::JoinBatch walls;
    for (size_t k = 0; k < children.size(); k++)
      if (GameObject* item = children[k].Get()) item->SetActive(true);
  }

  GameBoard* board = GameBoard::current;
  if (!board) return;
  GameObject* container = board->SpawnEffectContainer.Get();
  CompositeCollider* shape = container ? container->Get<CompositeCollider>() : nullptr;
  PhysicsWorld* world = PhysicsWorld::current();
  if (shape && world && numberOfObjectsToDisable > 0) {
    shape->Rebuild();
    ColliderList& found = QueryBuffer();
    found.clear();
    // The layer's new items are all still loose, and they are what the clearing passes
    // over: the query leaves them out untested. Only if the plain query could have found
    // more than the cap would they count (the cap keeps the first ones found): then it
    // asks again without leaving anything out.
    size_t ownLeftOut = 0;
    world->OverlapCollider(*shape, found, kAllLayers, gameObject(), ownLeftOut);
    if (found.size() + ownLeftOut > size_t(kMaxClearedColliders)) world->OverlapCollider(*shape, found, kAllLayers);
    if (found.size() > size_t(kMaxClearedColliders)) found.resize(size_t(kMaxClearedColliders));
    for (Collider* c : found) {
      if (!c) continue;
      GameObject& o = c->gameObject();
      // The layer's own items are what was announced: they arrive, they are not cleared.
      if (o.CompareTag(tags::kTurret) || IsOwnItem(o)) continue;
      SendDamage(&o, kRemovalAmount, sources::kLayerActivation);
    }
  }
  for (int k = 0; k < numberOfObjectsToDisable && size_t(k) < board->warningTiles.size(); k++)
    if (SpriteRenderer* tile = board->warningTiles[size_t(k)].Get()) Park(*tile);
}

void LayerController::BecomeInactive() {
  TraceLayer("layer_retired", gameObject(), isBossLayer);
  StartRoutine("DisableItems", DisableItems());
}

Routine LayerController::DisableItems() {
  for (;;) {
    GameObject& layer = gameObject();
    if (layer.childCount() == 0) {
      layer.Destroy();
      co_return;
    }
    for (size_t k = 0; k < layer.childCount(); k++) {
      GameObject* child = layer.child(k);
      if (!child || child->name() != "Pits(Clone)") continue;
      SpawnDebris(child->position());
      Send(child, msg::kDestroyTile);
    }
    // Removed children leave at the end of the frame: within a step the count does not
    // fall, and the same child may be picked twice (each pick makes its own debris).
    for (int removed = 0; removed < kRemovalsPerFrame && layer.childCount() > 0; removed++) {
      const int pick = Random::Game().Range(0, int(layer.childCount()));
      GameObject* child = layer.child(size_t(pick));
      if (!child) continue;
      SpawnDebris(child->position());
      // A tile that cannot hear the message (switched off) would never leave: remove it.
      if (WallTile::IsTile(*child) && child->activeInHierarchy()) Send(child, msg::kDestroyTile);
      else child->Destroy();
    }
    co_await NextFrame();
  }
}

void TileSpawnController::DealDamageToThings() {
  PhysicsWorld* world = PhysicsWorld::current();
  if (!world) return;
  ColliderList& found = QueryBuffer();
  found.clear();
  const Vec2 centre = gameObject().position2() + Vec2(0.5f, 0.5f);
  // Turned by 0.4 degrees so that the box does not reach into the neighbouring cells it
  // only touches along an edge.
  world->OverlapBox(centre, Vec2(1, 1), 0.4f, found, kDefaultQueryMask);
  for (Collider* c : found)
    if (c && !c->gameObject().CompareTag(tags::kTurret))
      SendDamage(&c->gameObject(), kRemovalAmount, sources::kLayerActivation);
}

}  // namespace lf
