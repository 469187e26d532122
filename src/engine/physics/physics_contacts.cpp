// Contact reports: what Box2D tells during the step is only recorded; after it, the
// reports go to both sides' components in the order they happened.
#include "engine/physics/physics_world_impl.h"

namespace lf {

// ---- Box2D callbacks: record only ----------------------------------------------------------

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  // Step raises recording only around world.Step, so contacts that Sync begins or ends, as when it
  // disables a body, queue nothing here.
  if (!recording) return;
  Collider* a = FromFixture(contact->GetFixtureA());
  Collider* b = FromFixture(contact->GetFixtureB());
  if (!a || !b) return;
  // Handles are kept instead of pointers because a handler run by Deliver may remove a collider
  // that a later event names.
  Event e{Kind::TriggerEnter, a->handle(), b->handle(), b2Vec2_zero, b2Vec2_zero};
  if (!contact->GetFixtureA()->IsSensor() && !contact->GetFixtureB()->IsSensor()) {
    e.kind = Kind::CollisionEnter;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    e.point = contact->GetManifold()->pointCount > 0 ? wm.points[0] : b2Vec2_zero;
    // Box2D's normal points from fixture A to fixture B. With A on the left and B on the right it
    // is (1, 0), so Deliver hands a (-1, 0) and b (1, 0).
    e.normal = wm.normal;
  }
  events.push_back(e);
}

// Solid contacts are queued as TriggerExit too. Deliver lists a pair only on TriggerEnter, so the
// exit of a solid contact finds no pair there and is dropped.
void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
  if (!recording) return;
  Collider* a = FromFixture(contact->GetFixtureA());
  Collider* b = FromFixture(contact->GetFixtureB());
  if (!a || !b) return;
  events.push_back({Kind::TriggerExit, a->handle(), b->handle(), b2Vec2_zero, b2Vec2_zero});
}

// Compares the layers last copied by CreateFixture or SyncCollider, not the objects' current ones,
// so a layer changed by the game counts from the next Sync.
bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider* a = FromFixture(fa);
  Collider* b = FromFixture(fb);
  return a && b && PhysicsLayers::Collides(a->layer_, b->layer_);
}

// ---- Delivery ------------------------------------------------------------------------------

void PhysicsWorld::Impl::FlushExits() {
  // A nested call returns at once. The outer loop reads exits.size() afresh on each turn, so it
  // also delivers what handlers append meanwhile.
  if (flushing) return;
  flushing = true;
  delivering++;
  for (size_t i = 0; i < exits.size(); i++) {
    PendingExit e = exits[i];
    Collider* receiver = Resolve(e.receiver);
    Collider* subject = Resolve(e.subject);
    if (receiver && subject) DeliverToSide(*receiver, [subject](Component& k) { k.OnTriggerExit(*subject); });
  }
  exits.clear();
  delivering--;
  flushing = false;
}

void PhysicsWorld::Impl::Deliver() {
  delivering++;
  for (size_t i = 0; i < events.size(); i++) {
    Event e = events[i];
    Collider* a = Resolve(e.a);
    Collider* b = Resolve(e.b);
    if (a && b) {
      switch (e.kind) {
        case Kind::TriggerEnter: {
          if (!Reportable(*a) || !Reportable(*b) || FindPair(e.a, e.b) >= 0) break;
          // The step number keeps the stay loop below off a new pair: one entered in step 7 gets
          // its first OnTriggerStay in step 8 at the earliest.
          pairs.push_back({e.a, e.b, steps, true});
          index.Put(PairIndex::Key(e.a.index, e.b.index), uint32_t(pairs.size() - 1));
          // Once begun, a report reaches both sides, even if the first side disables
          // itself (a shot entering a splitter is still split).
          DeliverToSide(*a, [b](Component& k) { k.OnTriggerEnter(*b); });
          DeliverToSide(*b, [a](Component& k) { k.OnTriggerEnter(*a); });
          break;
        }
        case Kind::TriggerExit: {
          int p = FindPair(e.a, e.b);
          if (p < 0) break;
          // The pair is dead before either handler runs. Unlike an enter, an exit does not ask
          // Reportable, so a disabled side still hears of it.
          KillPair(size_t(p));
          DeliverToSide(*a, [b](Component& k) { k.OnTriggerExit(*b); });
          DeliverToSide(*b, [a](Component& k) { k.OnTriggerExit(*a); });
          break;
        }
        case Kind::CollisionEnter: {
          if (!Reportable(*a) || !Reportable(*b)) break;
          // Each side's normal points from the other collider towards it.
          Collision toA{&b->bodyObject(), b, e.point.x, e.point.y, -e.normal.x, -e.normal.y};
          Collision toB{&a->bodyObject(), a, e.point.x, e.point.y, e.normal.x, e.normal.y};
          DeliverToSide(*a, [&toA](Component& k) { k.OnCollisionEnter(toA); });
          DeliverToSide(*b, [&toB](Component& k) { k.OnCollisionEnter(toB); });
          break;
        }
      }
    }
    // Exits caused by this event's handlers go out before the next event, which keeps the order of
    // happening.
    FlushExits();
  }
  events.clear();
  // Pairs that touched before this step and still do.
  size_t n = pairs.size();
  // Pairs that handlers add during this loop lie beyond n and are left out.
  for (size_t i = 0; i < n; i++) {
    if (!pairs[i].alive || pairs[i].enteredStep == steps) continue;
    Collider* a = Resolve(pairs[i].a);
    Collider* b = Resolve(pairs[i].b);
    if (!a || !b || !Reportable(*a) || !Reportable(*b)) continue;
    DeliverToSide(*a, [b](Component& k) { k.OnTriggerStay(*b); });
    // The first side's handler may have ended the pair, and then the second side gets no stay.
    if (pairs[i].alive) DeliverToSide(*b, [a](Component& k) { k.OnTriggerStay(*a); });
    FlushExits();
  }
  delivering--;
  CompactPairs();
}

}  // namespace lf
