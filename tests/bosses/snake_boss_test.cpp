// The snake boss: who can be hurt and when, how the chain wakes and burns, the tail-first
// death with its rewards, the weave, and what becomes of the segments when the layer
// holding the head is taken apart.
#include "bosses/snake_boss.h"

#include <cmath>

#include "arena/layer_controller.h"
#include "boss_fixture.h"
#include "bosses/turn.h"
#include "content/templates/bosses.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace lf {
namespace {

/// A flame thrower stand-in that counts what it is told.
class FlameCounter : public Component {
  // Stands in for the flames of a segment, so a test can read what a segment sent without any
  // bullets being fired.
  LF_COMPONENT(FlameCounter)

 public:
  static void RegisterMessages(MessageTable<FlameCounter>& m) {
    // The handlers are found by message name alone. If the name a segment sends changes, these
    // strings must change too, or the counters simply stay at zero.
    m.On("StartFiring", &FlameCounter::StartFiring);
    m.On("StopFiring", &FlameCounter::StopFiring);
  }
  void StartFiring() {
    starts++;
    firing = true;
  }
  void StopFiring() {
    stops++;
    firing = false;
  }
  // Both counters rise with each message, whether or not it changes anything, so a second
  // StartFiring shows as 2 where the firing flag would look the same.
  int starts = 0, stops = 0;
  bool firing = false;
};

// Pictures told apart by their address only.
const Sprite kSegmentSprite, kTailSprite, kWreckSprite, kTailWreckSprite;

// SetUp describes one segment with known sprites and counting flames, MakeSnake hangs that
// template on a head and lets the head build its chain, and WakeChain and Hit then bring the
// segments into the state a test needs.
class SnakeBossTest : public testing::BossFixture {
 protected:
  void SetUp() override {
    BossFixture::SetUp();
    segmentTemplate = {"BossTestSegment", [](GameObject& o) {
                         // The flames are made first because Flame() finds them by child number:
                         // FlameA is 0 and FlameB is 1.
                         for (const char* name : {"FlameA", "FlameB"})
                           o.scene().CreateObject(name, &o).Add<FlameCounter>();
                         o.Add<Rigidbody>();
                         o.Add<SpriteRenderer>().sprite = &kSegmentSprite;
                         o.Add<AudioSource>().loop = true;
                         SnakeBossPiece& p = o.Add<SnakeBossPiece>();
                         p.tailSprite = &kTailSprite;
                         p.destroyedSprite = &kWreckSprite;
                         p.destroyedTailSprite = &kTailWreckSprite;
                       }};
  }

  /// A head at (0, 10) facing the player below it; its chain is built at its first run.
  SnakeBossController& MakeSnake(int segments, GameObject* parent = nullptr) {
    SnakeBossController* head = nullptr;
    scene().Build([&] {
      GameObject& o = scene().CreateObject("SnakeBoss", parent);
      o.SetPosition(Vec2(0, 10));
      o.Add<Rigidbody>();
      head = &o.Add<SnakeBossController>();
      // Count and template are set inside the Build block because the head reads them in its first
      // run, in the Frame() below. Set after that, they would come too late for the chain.
      head->numberOfSegments = segments;
      head->snakeSegment = &segmentTemplate;
    });
    Frame();  // the head's first run builds the chain
    return *head;
  }

  // Takes i = 0 or 1, the two flames the template creates; there is no child beyond them.
  static FlameCounter& Flame(SnakeBossPiece& p, int i) { return *p.gameObject().child(size_t(i))->Get<FlameCounter>(); }

  /// Runs until every segment has moved.
  void WakeChain(SnakeBossController& head) {
    // Damage and flames both depend on hasMoved, so most tests wait here before hitting anything.
    // On a timeout the ASSERT leaves only this helper, and the calling test runs on with a chain
    // still asleep.
    ASSERT_TRUE(RunUntil([&] {
      for (int i = 0; i < head.snakePieces.size(); i++)
        if (!head.snakePieces[i]->hasMoved) return false;
      return true;
    }));
  }

  // Damage travels as a message, so a hit also proves that the handler is registered. The cast
  // makes the payload exactly an int32_t.
  void Hit(SnakeBossPiece& p, int amount) { Send(&p.gameObject(), "TakeDamage", int32_t(amount)); }

  // The head holds a pointer to this template and uses it after MakeSnake's Build block has ended,
  // which is why it is a member and not a local there.
  Template segmentTemplate;
};

TEST_F(SnakeBossTest, TheChainIsBuiltPiledOnTheHeadWithTheLastSegmentAsTail) {
  SnakeBossController& head = MakeSnake(4);
  ASSERT_EQ(head.snakePieces.size(), 4);
  EXPECT_EQ(head.numberOfSegmentsAtStart, 4);
  for (int i = 0; i < 4; i++) {
    SnakeBossPiece& p = *head.snakePieces[i];
    EXPECT_EQ(p.gameObject().parent(), nullptr) << "segments are not children of anything";
    EXPECT_EQ(p.gameObject().position2(), Vec2(0, 10));
    // The chain is linked forwards: piece 0 follows the head, piece 1 follows piece 0, and so on
    // to piece 3. The head field is different, since it names the same controller in every piece.
    EXPECT_EQ(p.target, i == 0 ? head.gameObject().handle() : head.snakePieces[i - 1]->gameObject().handle());
    EXPECT_EQ(p.head.Get(), &head);
    EXPECT_EQ(p.speedMultiplier, head.speedMultiplier);
    EXPECT_EQ(p.isTail, i == 3);
  }
  EXPECT_EQ(head.snakePieces[3]->sr->sprite, &kTailSprite);
}

TEST_F(SnakeBossTest, TheHeadHasNoDamageHandler) {
  SnakeBossController& head = MakeSnake(2);
  WakeChain(head);
  // Send answers false when nothing on the object takes the message, so the head can be worn down
  // only through its segments.
  EXPECT_FALSE(Send(&head.gameObject(), "TakeDamage", int32_t(50)));
  EXPECT_EQ(head.numberOfSegments, 2);
}

TEST_F(SnakeBossTest, SegmentsIgnoreDamageUntilTheyMoveAndAlwaysIgnoreTheRemovalAmount) {
  SnakeBossController& head = MakeSnake(3);
  SnakeBossPiece& last = *head.snakePieces[2];
  Frame();
  // Two frames have run by now, too few for the last of three segments to leave the pile. The
  // ASSERT guards this, as the hit below would prove nothing on a segment already awake.
  ASSERT_FALSE(last.hasMoved);
  Hit(last, 5);
  EXPECT_EQ(last.health, 21) << "a segment still piled on the head is safe";

  WakeChain(head);
  Hit(last, 9999);
  EXPECT_EQ(last.health, 21) << "pits and layer activation cannot take the snake apart";
  // Still white, so the ignored amount does not start the flash either.
  EXPECT_EQ(last.sr->color, Color::White());

  Hit(last, 5);
  EXPECT_EQ(last.health, 16);
  // No frame runs between the hit and this check, so the flash takes its first step within the hit
  // itself. Green is compared because red and white have the same red channel.
  EXPECT_EQ(last.sr->color.g, Color::Lerp(Color::Red(), Color::White(), 2 * kDt).g) << "the hit flash started";
}

TEST_F(SnakeBossTest, SegmentsStartBurningWhenTheyFirstMoveButTheTailNever) {
  SnakeBossController& head = MakeSnake(3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(Flame(*head.snakePieces[i], 0).starts, 0);
  WakeChain(head);
  for (int i = 0; i < 3; i++) {
    SnakeBossPiece& p = *head.snakePieces[i];
    // With three segments, pieces 0 and 1 expect one start on each flame and piece 2, the tail,
    // expects none.
    const int expected = p.isTail ? 0 : 1;
    EXPECT_EQ(Flame(p, 0).starts, expected) << i;
    EXPECT_EQ(Flame(p, 1).starts, expected) << i;
  }
  // Waking happens once: later moves send nothing more.
  RunSeconds(2);
  EXPECT_EQ(Flame(*head.snakePieces[0], 0).starts, 1);
}

TEST_F(SnakeBossTest, ASegmentFollowsItsTargetPointingAtItAndCoastsWithinAUnit) {
  SnakeBossController& head = MakeSnake(2);
  WakeChain(head);
  RunSeconds(1);
  for (int i = 0; i < 2; i++) {
    SnakeBossPiece& p = *head.snakePieces[i];
    const Vec2 d = p.target.Get()->position2() - p.gameObject().position2();
    // The tail's picture points the other way, hence the half turn. With the target straight
    // above, atan2 gives 90 degrees: a middle segment stands at 90 and the tail at -90.
    EXPECT_NEAR(p.gameObject().rotation(), std::atan2(d.y, d.x) * kRadToDeg - (p.isTail ? 180.0f : 0.0f), 1e-3f);
  }
  // Within a unit of its target the velocity is left as it was.
  SnakeBossPiece& first = *head.snakePieces[0];
  first.gameObject().SetPosition(head.gameObject().position2() + Vec2(0.5f, 0));
  first.rb->SetVelocity(Vec2(0.25f, 0.5f));
  // OnUpdate is called directly instead of through Frame(), so no physics step or other component
  // can touch the velocity between setting and reading it.
  first.OnUpdate();
  EXPECT_EQ(first.rb->velocity(), Vec2(0.25f, 0.5f));
}

TEST_F(SnakeBossTest, AWreckStopsBurningAndHissingKeepsFollowingAndIgnoresFurtherHits) {
  SnakeBossController& head = MakeSnake(3);
  WakeChain(head);
  for (int which : {0, 2}) {  // a segment and the tail
    SnakeBossPiece& p = *head.snakePieces[which];
    // 21 is a segment's full health, so one hit brings it to exactly 0. Had the second hit below
    // counted, health would read -21.
    Hit(p, 21);
    EXPECT_TRUE(p.isDead);
    EXPECT_EQ(Flame(p, 0).stops, 1) << "sent to the tail too";
    EXPECT_EQ(Flame(p, 1).stops, 1);
    EXPECT_FALSE(p.gameObject().Get<AudioSource>()->isPlaying());
    EXPECT_EQ(p.sr->color, Color::White());
    EXPECT_EQ(p.sr->sprite, p.isTail ? &kTailWreckSprite : &kWreckSprite);
    Hit(p, 21);
    EXPECT_EQ(p.health, 0);
  }
  // Three less the two wrecks. The middle segment still lives, so the head's death has not begun
  // and the wrecks stay in the chain for the checks below.
  EXPECT_EQ(head.numberOfSegments, 1);
  EXPECT_EQ(score->currentScore, 0) << "wrecks pay when they burst";
  // The kill event belongs to the hit and the points to the burst, so two kills stand here beside
  // a score of 0.
  EXPECT_EQ(Events("kill").size(), 2u);
  const Vec2 before = head.snakePieces[0]->gameObject().position2();
  RunSeconds(1);
  EXPECT_NE(head.snakePieces[0]->gameObject().position2(), before) << "the wreck keeps following";
}

TEST_F(SnakeBossTest, TheOnlySegmentOfAOneSegmentSnakeIsNoTailFiresAndItsDeathStartsDieAtOnce) {
  SnakeBossController& head = MakeSnake(1);
  SnakeBossPiece& only = *head.snakePieces[0];
  EXPECT_FALSE(only.isTail);
  WakeChain(head);
  EXPECT_EQ(Flame(only, 0).starts, 1);
  Hit(only, 100);
  // The count reaches zero inside the hit, and the head's routine starts in that same call,
  // without a frame between. Routines are looked up by name, so renaming one means changing the
  // string here.
  EXPECT_TRUE(head.IsRoutineRunning(MessageId("Die")));
  EXPECT_TRUE(only.IsRoutineRunning(MessageId("ExplosionEffects")));
}

// The whole death of a three-segment snake whose segments are killed out of order.
TEST_F(SnakeBossTest, DieBurstsFromTheTailEveryHalfSecondThenTheHeadWithItsRewards) {
  dropper->powerUpChancePercent = -1e9f;  // no chance-drop can succeed
  SnakeBossController& head = MakeSnake(3);
  WakeChain(head);
  GameObject* pieces[3];
  for (int i = 0; i < 3; i++) pieces[i] = &head.snakePieces[i]->gameObject();
  Hit(*head.snakePieces[2], 21);  // the tail first, then the front, then the middle
  Frame();
  Hit(*head.snakePieces[0], 21);
  EXPECT_FALSE(head.IsRoutineRunning(MessageId("Die")));
  Hit(*head.snakePieces[1], 21);
  ASSERT_TRUE(head.IsRoutineRunning(MessageId("Die")));
  const float killedAt = Time::time();
  // The objects are destroyed during the loop below, and only a handle can still be asked whether
  // its object exists.
  const ObjectHandle headHandle = head.gameObject().handle();

  // Bursts: segment 2, 1, 0, each on the first frame at least 0.5 s after the last.
  ObjectHandle handles[3];
  for (int i = 0; i < 3; i++) handles[i] = pieces[i]->handle();
  float last = killedAt;
  for (int i = 2; i >= 0; i--) {
    ASSERT_TRUE(RunUntil([&] { return !handles[i].Valid(); }, 1)) << i;
    EXPECT_GE(Time::time(), last + 0.5f) << i;
    // A wait ends on the first frame at or past 0.5 s, so it may be up to one frame late; the
    // extra half frame allows for rounding.
    EXPECT_LT(Time::time(), last + 0.5f + kDt * 1.5f) << i;
    for (int k = i - 1; k >= 0; k--) EXPECT_TRUE(handles[k].Valid()) << "front segments wait";
    EXPECT_TRUE(headHandle.Valid());
    // Each wait is measured from the burst before it, so frame delays do not add up over the
    // chain.
    last = Time::time();
  }
  ASSERT_TRUE(RunUntil([&] { return !headHandle.Valid(); }, 1));
  EXPECT_GE(Time::time(), last + 0.5f);
  EXPECT_LT(Time::time(), last + 0.5f + kDt * 1.5f);

  // Three bursts of 1000 and the head's 10000, each at the multiplier of its moment.
  int expected = 0;
  float m = 1;
  for (int points : {1000, 1000, 1000, 10000}) {
    // The multiplier rises before the points are scaled: the bursts count at 1.1, 1.2 and 1.3, and
    // the head at 1.4.
    m += 0.1f;
    expected += ScoreController::ScaledPoints(points, m);
  }
  EXPECT_EQ(score->currentScore, expected);
  EXPECT_FLOAT_EQ(score->scoreMultiplier, m);
  EXPECT_EQ(Count("Pickup_HealthSmall"), 1u) << "the head's pickup is certain";
  EXPECT_EQ(Count("Splatter"), 15u) << "five per burst";
  EXPECT_GE(Count("ShotHit"), 10u);
  const auto defeated = Events("boss_defeated");
  // The head's end is logged as a defeat and not as a kill, so the log holds one defeat and three
  // kills.
  ASSERT_EQ(defeated.size(), 1u);
  EXPECT_NE(defeated[0].find("\"kind\":\"SnakeBossController\""), std::string::npos);
  const auto kills = Events("kill");
  ASSERT_EQ(kills.size(), 3u);
  for (const std::string& k : kills) EXPECT_NE(k.find("\"kind\":\"SnakeBossPiece\""), std::string::npos);
}

TEST_F(SnakeBossTest, SegmentsWhoseHeadLeftRemoveThemselvesWithTheirBurstAndNoReward) {
  SnakeBossController& head = MakeSnake(4);
  WakeChain(head);
  Hit(*head.snakePieces[1], 21);  // one wreck among them
  std::vector<ObjectHandle> segments;
  for (int i = 0; i < 4; i++) segments.push_back(head.snakePieces[i]->gameObject().handle());
  // Taken after the hit on the wreck, so that its kill lies below this mark and the loop at the
  // end looks only at the three that left alive.
  const size_t killsBefore = Events("kill").size();
  head.gameObject().Destroy();
  Frame(2);
  for (ObjectHandle h : segments) EXPECT_FALSE(h.Valid());
  // Four segments at five each: the wreck bursts like the living ones.
  EXPECT_EQ(Count("Splatter"), 20u);
  EXPECT_EQ(score->currentScore, 0);
  const auto kills = Events("kill");
  ASSERT_EQ(kills.size(), killsBefore + 3) << "the living three leave unpaid; the wreck was counted already";
  for (size_t i = killsBefore; i < kills.size(); i++) EXPECT_NE(kills[i].find("\"reward\":false"), std::string::npos);
}

// The real templates inside a real layer: taking the layer apart leaves no segment behind.
TEST_F(SnakeBossTest, TakingTheBossLayerApartLeavesNoOrphanSegment) {
  content::RegisterBossTemplates();
  GameObject* layer = nullptr;
  scene().Build([&] {
    layer = &scene().CreateObject("Serpent's Pit");
    layer->Add<LayerController>();
    GameObject* snake = scene().Instantiate("SnakeBoss", layer);
    ASSERT_NE(snake, nullptr);
    snake->SetLocalPosition(Vec2(0, 10));
  });
  RunSeconds(3);
  size_t pieces = 0;
  // Segments have no parent, so they are searched for among the scene's roots. Destroying the
  // layer does not take them along, and they must notice by themselves that their head is gone.
  for (GameObject* o : scene().Roots()) pieces += o->Get<SnakeBossPiece>() ? 1 : 0;
  EXPECT_EQ(pieces, 10u);
  const ObjectHandle layerHandle = layer->handle();
  Send(layer, "BecomeInactive", {}, Receiver::Required);
  ASSERT_TRUE(RunUntil([&] { return !layerHandle.Valid(); }, 2));
  Frame(2);
  for (GameObject* o : scene().Roots()) EXPECT_EQ(o->Get<SnakeBossPiece>(), nullptr) << o->name();
}

TEST_F(SnakeBossTest, TheHeadDrivesForwardWhileTurningTowardsTheWeaveAroundThePlayer) {
  SnakeBossController& head = MakeSnake(0);
  head.turnSpeed = 1;  // reach the wanted heading at once
  Frame();
  const Vec2 d = player->gameObject().position2() - head.gameObject().position2();
  // Half a wave lasts waveTime seconds, and randomOffset shifts where in the wave the head begins.
  const float w = std::sin(((Time::time() + head.randomOffset) / head.waveTime) * 3.1415927f);
  // The front is the object's down side, hence the 90. With the player straight below and w at 0,
  // atan2 gives -90 and the wanted rotation is 0.
  const float wanted = std::atan2(d.y, d.x) * kRadToDeg + head.maxAngle * w + 90;
  EXPECT_NEAR(std::remainder(head.gameObject().rotation() - wanted, 360.0f), 0, 1e-3f);
  EXPECT_EQ(head.targetDirection, d);
  const Vec2 v = head.rb->velocity();
  EXPECT_NEAR(v.x, head.gameObject().down().x * 2, 1e-5f);
  EXPECT_NEAR(v.y, head.gameObject().down().y * 2, 1e-5f);
  EXPECT_GE(head.randomOffset, -10);
  EXPECT_LE(head.randomOffset, 10);
}

// The result is the start plus a part of the shorter difference and is not wrapped: 350 to 10 is
// +20, so half of it gives 360, and -170 to 170 is -20, giving -190. A fraction of 2 counts as 1,
// so 0 to 90 stops at 90.
TEST(SlerpAngle, TurnsTheShorterWayByTheFraction) {
  struct Case {
    float from, to, fraction, expected;
  } cases[] = {{0, 90, 0.5f, 45},  {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0},  {0, 270, 0.1f, -9},
               {45, 45, 0.3f, 45}, {0, 90, 2, 90},       {-170, 170, 1, -190}};
  for (const Case& c : cases)
    EXPECT_NEAR(SlerpAngle(c.from, c.to, c.fraction), c.expected, 1e-4f) << c.from << " -> " << c.to;
}

}  // namespace
}  // namespace lf
