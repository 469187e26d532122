// Gnasty as the game builds it: the vomiting cycle paced by its clip, the eyes on the
// player, the removal amount ignored, the death of 20 bursts with 50 splats and one
// certain pickup, and a contact area that removes the vehicle but not its own gnats.
#include "enemies/gnasty.h"

#include <cmath>

#include "enemies/mouther.h"
#include "enemies/swarm.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_renderer.h"
#include "swarms_fixture.h"

namespace lf {
namespace {

// Tests the neck's angle rule alone, then a Gnasty built from its template in a running scene.
// SetUp places it without running a frame, so a test's first Frame starts the vomiting cycle, and
// whatever must hold from the start, such as a moveSpeed of 0, is set before that. The tests then
// find the swarms among the scene's roots and read the animators, the score and the trace.
struct NeckCase {
  const char* name;
  float bearing, current, expected;
};

class HeadTurn : public ::testing::TestWithParam<NeckCase> {};

TEST_P(HeadTurn, FollowsThePlayerAsFarAsTheNeckReaches) {
  const NeckCase& c = GetParam();
  EXPECT_EQ(TurnHeadTowardsPlayer::Target(c.bearing, c.current, 30), c.expected);
}

// With a reach of 30, a bearing of 90 is cut to 30 and -120 to -30. At 170 and -175 the head keeps
// its current angle: cutting there would throw it from one side to the other as the bearing passes
// 180 and changes sign.
INSTANTIATE_TEST_SUITE_P(Bearings, HeadTurn,
                         ::testing::Values(NeckCase{"Ahead", 0, 12, 0}, NeckCase{"Within", -20, 0, -20},
                                           NeckCase{"PastTheReach", 90, 0, 30},
                                           NeckCase{"PastTheOtherSide", -120, 5, -30},
                                           NeckCase{"BehindStaysPut", 170, -30, -30},
                                           NeckCase{"BehindOnTheOtherSide", -175, 30, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

class GnastyTest : public testing::SwarmsFixture {
 protected:
  void SetUp() override {
    SwarmsFixture::SetUp();
    GameObject* o = scene().Instantiate("Gnasty");
    ASSERT_NE(o, nullptr);
    o->SetPosition(Vec2(0, 5));
    gnasty = o->Get<GnastyController>();
    handle = o->handle();
  }
  // The offset is taken from where Gnasty is now, since it crawls between one call and the next.
  void MovePlayerBy(Vec2 offset) { player->gameObject().SetPosition(gnasty->gameObject().position2() + offset); }
  void Hit(int amount, int times = 1) {
    for (int i = 0; i < times; i++) Send(&gnasty->gameObject(), "TakeDamage", int32_t(amount));
  }
  // Inactive swarms are left out, so the count is of those in play and not of all ever made.
  std::vector<GameObject*> Swarms() {
    std::vector<GameObject*> out;
    for (GameObject* o : scene().Roots())
      if (o->name() == "Swarm" && o->activeInHierarchy()) out.push_back(o);
    return out;
  }
  static size_t LiveMembers(const GameObject& swarm) {
    size_t n = 0;
    // A child's handle may no longer resolve, so it is checked before use; children without a
    // Mouther are not counted as gnats.
    for (ObjectHandle h : swarm.children())
      if (GameObject* c = h.Get(); c && c->activeInHierarchy() && c->Get<Mouther>()) n++;
    return n;
  }
  /// A body on `layer` tagged `tag` that counts its damage, at `at`.
  testing::DamageCounter& Body(const char* tag, const char* layer, Vec2 at, bool trigger = false) {
    GameObject& o = scene().CreateObject(tag);
    o.SetTag(tag);
    o.SetLayer(PhysicsLayers::IndexOf(layer));
    o.SetPosition(at);
    // A trigger gets no rigidbody and so is a plain area, like a plate on the floor, while the
    // solid ones are bodies.
    if (!trigger) o.Add<Rigidbody>();
    CircleColliderDef shape;
    shape.radius = 0.4f;
    shape.isTrigger = trigger;
    o.Add<CircleCollider>(shape);
    return o.Add<testing::DamageCounter>();
  }

  GnastyController* gnasty = nullptr;
  // Kept beside the pointer because it can still be asked whether the object exists after Gnasty
  // is destroyed, when the pointer must not be used.
  ObjectHandle handle;
};

TEST_F(GnastyTest, ItVomitsASwarmFromItsMouthAtOnceAndEveryTenSeconds) {
  Frame();  // first run: the cycle starts
  EXPECT_TRUE(gnasty->headAnimator->GetBool("Trigger"));
  EXPECT_TRUE(gnasty->eyesAnimator->GetBool("Trigger"));
  const float started = gnasty->timeOfLastSpawn;
  EXPECT_TRUE(Swarms().empty()) << "the gnats come out when the clip says so";
  // Long enough for the clip to reach the moment that releases the gnats but not its end, which
  // the next 0.6 s cover.
  RunSeconds(0.7f);
  std::vector<GameObject*> swarms = Swarms();
  ASSERT_EQ(swarms.size(), 1u);
  EXPECT_EQ(gnasty->lastSpawn, swarms[0]->handle());
  EXPECT_EQ(LiveMembers(*swarms[0]), 10u) << "the swarm got its Go";
  RunSeconds(0.6f);
  EXPECT_FALSE(gnasty->headAnimator->GetBool("Trigger")) << "DoneVomiting at the clip's end";
  EXPECT_FALSE(gnasty->eyesAnimator->GetBool("Trigger"));
  EXPECT_EQ(Swarms().size(), 1u);

  while (Time::time() <= started + gnasty->timeBetweenSpawns) Frame();
  // The loop stops on the first frame past the deadline, so the second vomiting must have begun by
  // then. The bound of 2 * dt below allows no more than about a frame of delay.
  EXPECT_GT(gnasty->timeOfLastSpawn, started + gnasty->timeBetweenSpawns);
  EXPECT_LT(gnasty->timeOfLastSpawn, started + gnasty->timeBetweenSpawns + 2 * dt);
  RunSeconds(0.7f);
  EXPECT_EQ(Swarms().size(), 2u);
}

TEST_F(GnastyTest, ItCrawlsAtThePlayerAndItsEyesFollow) {
  Frame();
  RunSeconds(1.5f);  // past the first vomiting, the eyes are free to look
  const Vec2 toPlayer = (player->gameObject().position2() - gnasty->gameObject().position2()).Normalized();
  EXPECT_NEAR(gnasty->rb->velocity().x, toPlayer.x * 3, 1e-3f);
  EXPECT_NEAR(gnasty->rb->velocity().y, toPlayer.y * 3, 1e-3f);
  EXPECT_STREQ(gnasty->eyesAnimator->currentStateName(), "LookDown");
  // Each offset leans a little off its axis, so the larger component has to decide: {20, 1}
  // normalises to about (0.999, 0.05) and must still read as right.
  struct Look {
    Vec2 offset;
    const char* state;
  } looks[] = {{{20, 1}, "LookRight"}, {{-20, -1}, "LookLeft"}, {{1, 20}, "LookUp"}, {{-1, -20}, "LookDown"}};
  for (const Look& l : looks) {
    MovePlayerBy(l.offset);
    Frame(2);
    // Taken from Gnasty itself, because it has moved since the player was placed and the offset no
    // longer gives the exact direction.
    const Vec2 d = gnasty->directionToPlayer;
    EXPECT_FLOAT_EQ(gnasty->eyesAnimator->GetFloat("Horizontal"), d.x);
    EXPECT_FLOAT_EQ(gnasty->eyesAnimator->GetFloat("Vertical"), d.y);
    EXPECT_STREQ(gnasty->eyesAnimator->currentStateName(), l.state);
  }
  // The head turned after the player as far as it reaches, the mouth with it.
  MovePlayerBy({20, 0});
  RunSeconds(1);
  GameObject* head = gnasty->gameObject().FindChild("Head");
  ASSERT_NE(head, nullptr);
  // The player is level with Gnasty on its right, 90 degrees from straight down, so the head stops
  // at its limit of 30.
  EXPECT_NEAR(head->localRotation(), 30.0f, 1e-3f);
  // The mouth hangs from the head, so swarms come out wherever the head has turned.
  EXPECT_EQ(gnasty->spawnPoint.Get()->parent(), head);
}

TEST_F(GnastyTest, TheRemovalAmountHasNoEffectAtAll) {
  Frame();
  Hit(9999, 3);
  EXPECT_EQ(gnasty->health, 100);
  EXPECT_EQ(gnasty->headSR->color, Color::White());
  EXPECT_FALSE(gnasty->IsRoutineRunning("FlashForDamage"));
  Hit(1);
  EXPECT_EQ(gnasty->health, 99);
  // No frame has run since the hit, so the flash must start within the TakeDamage message itself.
  const Color flash = gnasty->headSR->color;  // red, one frame's blend towards white
  EXPECT_EQ(flash.r, 1.0f);
  EXPECT_LT(flash.g, 0.05f) << "any other hit flashes the head";
  EXPECT_TRUE(gnasty->IsRoutineRunning("FlashForDamage"));
}

TEST_F(GnastyTest, ItDiesInTwentyBurstsWithFiftySplatsAndOneCertainPickup) {
  // It stands, and throws up nothing that could shove it, so the splats can be measured
  // from where it is.
  gnasty->moveSpeed = 0;
  gnasty->headAnimator->SetEnabled(false);
  Frame();
  // 99 hits of 1 leave one point of health, so the next hit must be exactly the killing one.
  Hit(1, 99);
  EXPECT_FALSE(gnasty->isDead);
  EXPECT_TRUE(Events("kill").empty());
  // With the chance at zero, the one pickup found at the end can only come from the certain drop.
  dropper->powerUpChancePercent = 0;
  Hit(1);
  ASSERT_TRUE(gnasty->isDead);
  EXPECT_EQ(gnasty->headSR->color, Color::White()) << "the flash stops on the killing hit";
  ASSERT_EQ(Events("kill").size(), 1u);
  EXPECT_NE(Events("kill")[0].find("\"kind\":\"GnastyController\""), std::string::npos);
  Hit(5, 10);
  EXPECT_EQ(gnasty->health, 0) << "hits after the killing one are ignored";

  // The wait that follows gives up after 5 s, so a Gnasty that is never removed fails the test and
  // does not hang it.
  const float died = Time::time();
  const Vec2 centre = gnasty->gameObject().position2();
  while (handle.Valid() && Time::time() < died + 5) Frame();
  EXPECT_FALSE(handle.Valid()) << "removed for good";
  // Twenty bursts within 2.0 to 2.6 s come to 0.1 to 0.13 s apiece.
  EXPECT_GT(Time::time() - died, 2.0f);
  EXPECT_LT(Time::time() - died, 2.6f);

  EXPECT_EQ(score->currentScore, PaidFor(20, 400));
  // Twenty steps of 0.1 up from 1, so each burst pays as a kill of its own.
  EXPECT_FLOAT_EQ(score->scoreMultiplier, 3.0f);
  int onTheRing = 0, near = 0;
  for (GameObject* o : scene().Roots()) {
    if (o->name() != "Splatter" || !o->activeInHierarchy()) continue;
    const float r = Vec2::Distance(o->position2(), centre);
    // The two groups cannot mix: one lies at distance 1 exactly, the other in a square of side 1
    // whose corners are 0.71 from the centre. A splat elsewhere joins neither, and the 40 and 10
    // fall short.
    if (std::abs(r - 1) < 1e-4f) onTheRing++;
    else if (r <= 0.5f * std::sqrt(2.0f) + 1e-4f) near++;
  }
  EXPECT_EQ(onTheRing, 40);
  EXPECT_EQ(near, 10);
  auto drops = Events("pickup_drop");
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_NE(drops[0].find("\"certain\":true"), std::string::npos);
  EXPECT_EQ(Pickups(), 1u);
  auto defeated = Events("boss_defeated");
  ASSERT_EQ(defeated.size(), 1u);
  EXPECT_NE(defeated[0].find("\"kind\":\"GnastyController\""), std::string::npos);
}

TEST_F(GnastyTest, ItsContactAreaRemovesTheVehicleButNotTheGnatsItThrowsUp) {
  gnasty->moveSpeed = 0;
  Frame();
  RunSeconds(0.7f);  // the first swarm is out, at the mouth, inside the area
  ASSERT_EQ(Swarms().size(), 1u);
  GameObject& swarm = *Swarms()[0];
  // The swarm object moves its gnats along with it, so it is stopped too.
  swarm.Get<MoutherSwarm>()->moveSpeed = 0;
  const Vec2 at = gnasty->gameObject().position2();
  // Held in a ring where the area reaches them but the body does not.
  float angle = 0;
  for (ObjectHandle h : swarm.children())
    if (GameObject* m = h.Get()) {
      // A gnat that still steered would leave the ring before the area was tested.
      m->Get<Mouther>()->SetEnabled(false);
      m->Get<Rigidbody>()->SetVelocity(Vec2());
      // The angle grows before use, so ten gnats stand at 36, 72 and so on up to 360 degrees,
      // evenly spaced 1.5 from the centre.
      m->SetPosition(at + Vec2(1.5f, 0).Rotated(angle += 36));
    }
  testing::DamageCounter& vehicle = Body("Player", "Player", at + Vec2(1.3f, 0));
  // About 1.43 from the centre, nearer than the gnats, so distance cannot be what spares it.
  testing::DamageCounter& creature = Body("Enemy", "Enemy", at + Vec2(-1.3f, 0.6f));
  testing::DamageCounter& plate = Body("Hazard", "Hazard", at + Vec2(0, 1.0f), true);
  Frame(5);
  // The vehicle stays inside for five frames, so damage dealt on every frame of overlap would show
  // as more hits.
  EXPECT_EQ(vehicle.hits, 1) << "once, on entering";
  EXPECT_EQ(vehicle.total, 9999);
  EXPECT_EQ(creature.hits, 0) << "the area sees no creature";
  EXPECT_EQ(plate.hits, 0) << "the body brushing an area is not something entering Gnasty";
  // The full ten must remain after those frames, as contact with the area would have removed them.
  EXPECT_EQ(LiveMembers(swarm), 10u);
}

}  // namespace
}  // namespace lf
