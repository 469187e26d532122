// Physics: contact reports and their timing, placement sync, queries, layers, fast bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Writes every report it gets as "receiver:kind:other" into a shared log.
class Recorder : public Component {
  LF_COMPONENT(Recorder)
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  std::function<void(Recorder&)> onFirstReport;  // runs once, after the first report is logged

  void OnTriggerEnter(Collider& c) override { Note("enter", c.gameObject()); }
  void OnTriggerStay(Collider& c) override { Note("stay", c.gameObject()); }
  void OnTriggerExit(Collider& c) override { Note("exit", c.gameObject()); }
  void OnCollisionEnter(const Collision& c) override {
    last = c;
    Note("hit", *c.other);
  }
  Collision last;

 private:
  void Note(const char* kind, const GameObject& other) {
    log_->push_back(gameObject().name() + ":" + kind + ":" + other.name());
    if (onFirstReport) {
      auto f = std::move(onFirstReport);
      onFirstReport = nullptr;
      f(*this);
    }
  }
  std::vector<std::string>* log_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  // Also called again by table tests, for a fresh engine per case.
  void SetUp() override {
    engine_.reset();
    log.clear();
    Time::Reset();
    PhysicsLayers::Reset();
    EngineOptions o;
    o.headless = true;
    o.audio = false;
    engine_ = std::make_unique<Engine>(o);
  }
  void TearDown() override {
    engine_.reset();
    PhysicsLayers::Reset();
  }

  Scene& scene() { return engine_->scene(); }
  PhysicsWorld& physics() { return engine_->physics(); }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; i++) engine_->Frame(dt);
  }
  // A unit cell of `composite`'s shape with its lower left corner at `at`.
  GameObject& AddCompositeCell(GameObject& composite, const char* name, Vec2 at) {
    GameObject& cell = scene().CreateObject(name, &composite);
    cell.SetPosition(at);
    cell.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}, .offset = {0.5f, 0.5f}, .usedByComposite = true});
    return cell;
  }
  // A trigger tile on every unit cell of the square from -half to half.
  void AddFloor(int half) {
    for (int x = -half; x < half; x++)
      for (int y = -half; y < half; y++) {
        GameObject& floor = scene().CreateObject("floor");
        floor.SetPosition(Vec2{x + 0.5f, y + 0.5f});
        floor.Add<BoxCollider>(BoxColliderDef{.isTrigger = true});
      }
  }
  // Small balls in rows of `perRow` round the middle, each driving off at its own angle,
  // with components `Extra` too.
  template <class... Extra>
  void AddBalls(int count, int perRow) {
    const int rows = (count + perRow - 1) / perRow;
    for (int i = 0; i < count; i++) {
      GameObject& b = scene().CreateObject("ball");
      b.SetPosition(Vec2{float(i % perRow - perRow / 2), float(i / perRow - rows / 2)});
      b.Add<Rigidbody>(RigidbodyDef{.velocity = Vec2{1, 0}.Rotated(float(i) * 37) * 3});
      b.Add<CircleCollider>(CircleColliderDef{.radius = 0.2f});
      (b.Add<Extra>(), ...);
    }
  }
  int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

  GameObject& Object(const std::string& name, Vec2 pos, GameObject* parent = nullptr) {
    GameObject& o = scene().CreateObject(name, parent);
    o.SetLocalPosition(pos);
    o.Add<Recorder>(&log);
    return o;
  }
  // A static trigger box.
  GameObject& Area(const std::string& name, Vec2 pos, Vec2 size = {2, 2}) {
    GameObject& o = Object(name, pos);
    o.Add<BoxCollider>(BoxColliderDef{.size = size, .isTrigger = true});
    return o;
  }
  // A dynamic circle.
  GameObject& Mover(const std::string& name, Vec2 pos, Vec2 velocity = {}, bool trigger = false, float r = 0.25f) {
    GameObject& o = Object(name, pos);
    o.Add<Rigidbody>(RigidbodyDef{.velocity = velocity});
    o.Add<CircleCollider>(CircleColliderDef{.radius = r, .isTrigger = trigger});
    return o;
  }

  std::vector<std::string> log;
  std::unique_ptr<Engine> engine_;
};

// ---- Trigger reports --------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerEnterStaysOncePerStepThenExit) {
  Area("area", {0, 0});
  Mover("mover", {-3, 0}, {6, 0});
  std::vector<std::vector<std::string>> perFrame;
  for (int i = 0; i < 80; i++) {
    log.clear();
    Frames(1);
    perFrame.push_back(log);
  }
  int enterFrame = -1, exitFrame = -1;
  for (int f = 0; f < int(perFrame.size()); f++) {
    const auto& l = perFrame[size_t(f)];
    auto has = [&](const char* e) { return std::count(l.begin(), l.end(), std::string(e)); };
    if (has("area:enter:mover")) {
      EXPECT_EQ(enterFrame, -1) << "entered twice";
      enterFrame = f;
      EXPECT_EQ(has("mover:enter:area"), 1);
      EXPECT_EQ(has("area:stay:mover"), 0) << "no stay in the step that reports the entry";
    } else if (has("area:exit:mover")) {
      exitFrame = f;
      EXPECT_EQ(has("mover:exit:area"), 1);
      EXPECT_EQ(has("area:stay:mover"), 0);
    } else if (enterFrame >= 0 && exitFrame < 0) {
      EXPECT_EQ(has("area:stay:mover"), 1) << "frame " << f;
      EXPECT_EQ(has("mover:stay:area"), 1) << "frame " << f;
    } else {
      EXPECT_TRUE(l.empty()) << "frame " << f << ": " << l.front();
    }
  }
  // 6 units/s from x = -3: the edges touch (x = -1.25) after about 17 frames, the mover
  // leaves (x = 1.25) about 25 frames later.
  EXPECT_NEAR(enterFrame, 17, 1);
  EXPECT_NEAR(exitFrame - enterFrame, 25, 2);
}

// Each way a collider stops taking part reports it as left to the other side, once, and
// ends its stays. Disabling tells at once; removal when the object leaves at the end of
// the frame.
TEST_F(PhysicsTest, LeavingByDisableOrRemovalReportsExitOnce) {
  struct Case {
    const char* name;
    std::function<void(GameObject& mover, GameObject& holder)> leave;
    bool atOnce;
  };
  const Case cases[] = {
      {"collider disabled", [](GameObject& m, GameObject&) { m.Get<CircleCollider>()->SetEnabled(false); }, true},
      {"body disabled", [](GameObject& m, GameObject&) { m.Get<Rigidbody>()->SetEnabled(false); }, true},
      {"object inactive", [](GameObject& m, GameObject&) { m.SetActive(false); }, true},
      {"parent inactive", [](GameObject&, GameObject& h) { h.SetActive(false); }, true},
      {"object removed", [](GameObject& m, GameObject&) { m.Destroy(); }, false},
      {"collider removed", [](GameObject& m, GameObject&) { m.Remove(*m.Get<CircleCollider>()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Area("area", {0, 0});
    GameObject& holder = scene().CreateObject("holder");
    GameObject& mover = Mover("mover", {0, 0});
    mover.SetParent(&holder);
    Frames(3);
    ASSERT_EQ(Count("area:enter:mover"), 1);
    ASSERT_EQ(Count("area:stay:mover"), 2);
    log.clear();
    c.leave(mover, holder);
    EXPECT_EQ(Count("area:exit:mover"), c.atOnce ? 1 : 0);
    Frames(3);
    EXPECT_EQ(Count("area:exit:mover"), 1);
    EXPECT_EQ(Count("mover:exit:area"), 0) << "the side that left is not told";
    auto exitAt = std::find(log.begin(), log.end(), "area:exit:mover");
    EXPECT_EQ(std::count(exitAt, log.end(), "area:stay:mover"), 0) << "stays after the exit";
    TearDown();
  }
}

// A collider that becomes active inside an area is reported as entered at the next step,
// whichever side appears.
TEST_F(PhysicsTest, ColliderEnabledInsideIsEnteredAtTheNextStep) {
  for (bool enableArea : {false, true}) {
    SCOPED_TRACE(enableArea ? "area enabled" : "mover enabled");
    SetUp();
    GameObject& area = Area("area", {0, 0});
    GameObject& mover = Mover("mover", {0.5f, 0});
    GameObject& late = enableArea ? area : mover;
    late.SetActive(false);
    Frames(2);
    EXPECT_TRUE(log.empty());
    late.SetActive(true);
    EXPECT_TRUE(log.empty()) << "nothing before the step";
    Frames(1);
    EXPECT_EQ(Count("area:enter:mover"), 1);
    EXPECT_EQ(Count("mover:enter:area"), 1);
    Frames(1);
    EXPECT_EQ(Count("area:stay:mover"), 1);
    TearDown();
  }
}

// ---- Solid contacts -------------------------------------------------------------------------

TEST_F(PhysicsTest, SolidContactNeedsADynamicBody) {
  enum Kind { None, Dynamic, Kinematic };
  struct Case {
    Kind a, b;
    bool reported;
  };
  const Case cases[] = {
      {Dynamic, None, true},    {Dynamic, Dynamic, true},      {Dynamic, Kinematic, true},
      {Kinematic, None, false}, {Kinematic, Kinematic, false}, {None, None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
    SetUp();
    GameObject& a = Object("a", {-1.5f, 0});
    GameObject& b = Object("b", {0.5f, 0});
    if (c.a != None)
      a.Add<Rigidbody>(
          RigidbodyDef{.type = c.a == Dynamic ? BodyType::Dynamic : BodyType::Kinematic, .velocity = {3, 0}});
    if (c.b != None)
      b.Add<Rigidbody>(
          RigidbodyDef{.type = c.b == Dynamic ? BodyType::Dynamic : BodyType::Kinematic, .velocity = {-1, 0}});
    if (c.a == None) a.SetPosition(Vec2{0, 0});  // two statics overlapping from the start
    a.Add<CircleCollider>(CircleColliderDef{.radius = 0.4f});
    b.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}});
    Frames(40);
    EXPECT_EQ(Count("a:hit:b"), c.reported ? 1 : 0);
    EXPECT_EQ(Count("b:hit:a"), c.reported ? 1 : 0);
    if (c.reported) {
      const Collision& hit = a.Get<Recorder>()->last;
      EXPECT_EQ(hit.other, &b);
      EXPECT_EQ(hit.otherCollider, b.Get<BoxCollider>());
      EXPECT_NEAR(hit.normalX, -1, 1e-3) << "points from the other collider towards a";
      EXPECT_NEAR(hit.normalY, 0, 1e-3);
      EXPECT_GT(hit.pointX, -1.0f);
      EXPECT_LT(hit.pointX, 0.5f);
      EXPECT_NEAR(b.Get<Recorder>()->last.normalX, 1, 1e-3);
    }
    TearDown();
  }
}

// A report goes to the collider's object and to its body's object, once each.
TEST_F(PhysicsTest, ReportsReachColliderObjectAndBodyObject) {
  Area("area", {0, 0});
  GameObject& vehicle = Object("vehicle", {0, 0});
  vehicle.Add<Rigidbody>();
  GameObject& hull = Object("hull", {0, 0}, &vehicle);
  hull.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
  Frames(1);
  EXPECT_EQ(Count("hull:enter:area"), 1);
  EXPECT_EQ(Count("vehicle:enter:area"), 1);
  EXPECT_EQ(Count("area:enter:hull"), 1);
}

// A shot that disables itself at its first report touches nothing else in that step; the
// other side of that first report still hears of it (a splitter still splits the shot).
TEST_F(PhysicsTest, NoReportsAfterDisablingInAnEarlierReport) {
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid shot" : "trigger shot");
    SetUp();
    for (const char* name : {"e1", "e2", "e3"}) {
      GameObject& e = Object(name, {0, 0});
      e.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}, .isTrigger = !solid});
    }
    GameObject& shot = Mover("shot", {0, 0}, {}, !solid, 0.2f);
    shot.Get<Recorder>()->onFirstReport = [](Recorder& r) { r.gameObject().SetActive(false); };
    Frames(3);
    const char* kind = solid ? ":hit:" : ":enter:";
    int shotReports = 0, touched = 0;
    for (const std::string& e : log) shotReports += e.rfind("shot:", 0) == 0;
    EXPECT_EQ(shotReports, 1) << "the shot hears of one contact only";
    std::string first;
    for (const char* name : {"e1", "e2", "e3"})
      if (Count(name + std::string(kind) + "shot") == 1) {
        touched++;
        first = name;
      }
    EXPECT_EQ(touched, 1) << "only the first contact reaches the other side";
    EXPECT_EQ(Count("shot" + std::string(kind) + first), 1);
    if (!solid) {
      EXPECT_EQ(Count(first + ":exit:shot"), 1);
    }
    EXPECT_EQ(int(log.size()), solid ? 2 : 3);
    TearDown();
  }
}

// ---- Bodies, start and placement ------------------------------------------------------------

TEST_F(PhysicsTest, BodiesOfUnstartedComponentsTakeNoPart) {
  Area("area", {2, 0});
  GameObject& mover = Mover("mover", {0, 0}, {60, 0});
  physics().Step(kDt);  // no start phase ran: nothing has started
  physics().Step(kDt);
  EXPECT_EQ(mover.position2(), (Vec2{0, 0}));
  EXPECT_TRUE(log.empty());
  Frames(1);  // starts, then steps
  EXPECT_NEAR(mover.position2().x, 1.0f, 1e-4);
  // A body added to a running object starts at the next frame too.
  GameObject& late = Object("late", {0, 5});
  late.Add<CircleCollider>();
  late.Add<Rigidbody>(RigidbodyDef{.velocity = {6, 0}});
  physics().Step(kDt);
  EXPECT_EQ(late.position2(), (Vec2{0, 5}));
}

TEST_F(PhysicsTest, PlacementSyncBothWays) {
  // Body -> object: position and (when free to turn) rotation.
  GameObject& mover = Mover("mover", {0, 0}, {3, 0});
  GameObject& spinner = Mover("spinner", {0, 10});
  spinner.Get<Rigidbody>()->fixedRotation = false;
  spinner.Get<Rigidbody>()->SetAngularVelocity(90);
  GameObject& fixed = Mover("fixed", {0, 20}, {1, 0});
  fixed.SetRotation(33.3f);
  Frames(60);
  EXPECT_NEAR(mover.position2().x, 3.0f, 1e-3);
  EXPECT_NEAR(spinner.rotation(), 90.0f, 0.1f);
  EXPECT_EQ(fixed.rotation(), 33.3f) << "a body that cannot turn leaves the rotation exactly as set";
  EXPECT_EQ(mover.Get<Rigidbody>()->velocity(), (Vec2{3, 0}));

  // Object -> body: a teleport between frames, and a parent moved by game code.
  mover.SetPosition(Vec2{20, 20});
  Frames(1);
  EXPECT_NEAR(mover.position2().x, 20.05f, 1e-4);
  EXPECT_NEAR(mover.position2().y, 20.0f, 1e-4);

  GameObject& base = scene().CreateObject("base");
  GameObject& wall = Object("wall", {0, 0}, &base);
  wall.Add<BoxCollider>();
  GameObject& rider = Object("rider", {0, 2}, &base);
  rider.Add<Rigidbody>();
  rider.Add<CircleCollider>(CircleColliderDef{.radius = 0.1f});
  Frames(2);
  ColliderList found;
  EXPECT_EQ(physics().OverlapPoint({0, 0}, found), 1);
  base.SetPosition(Vec2{-30, 0});
  base.SetRotation(90);
  Frames(1);
  EXPECT_EQ(physics().OverlapPoint({0, 0}, found), 0);
  ASSERT_EQ(physics().OverlapPoint({-30, 0}, found), 1);
  EXPECT_EQ(found[0], wall.Get<BoxCollider>());
  EXPECT_NEAR(rider.position2().x, -32.0f, 1e-4) << "the child body moved with its parent";
  EXPECT_NEAR(rider.position2().y, 0.0f, 1e-4);
  ASSERT_EQ(physics().OverlapPoint({-32, 0}, found), 1);
  EXPECT_EQ(found[0], rider.Get<CircleCollider>());
}

TEST_F(PhysicsTest, KinematicBodyKeepsItsVelocity) {
  GameObject& k = Object("k", {0, 0});
  k.Add<Rigidbody>(RigidbodyDef{.type = BodyType::Kinematic, .velocity = {2, 1}});
  k.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}});
  GameObject& pushed = Mover("pushed", {1.5f, 0.5f});
  Object("wall", {3, 1.5f}).Add<BoxCollider>();
  Frames(60);
  EXPECT_EQ(k.Get<Rigidbody>()->velocity(), (Vec2{2, 1}));
  EXPECT_NEAR(k.position2().x, 2.0f, 1e-3);
  EXPECT_NEAR(k.position2().y, 1.0f, 1e-3);
  EXPECT_GT(pushed.position2().x, 2.0f) << "the dynamic body in its way was pushed";
  EXPECT_EQ(Count("pushed:hit:k"), 1);
}

// A small fast body meets a one-unit wall whatever the phase of its steps against it.
TEST_F(PhysicsTest, FastBodiesDoNotTunnelThroughOneUnitWalls) {
  for (float dt : {1.0f / 60.0f, 1.0f / 30.0f})
    for (float phase : {0.0f, 0.25f, 0.5f, 0.75f})
      for (bool trigger : {false, true}) {
        SCOPED_TRACE(testing::Message() << "dt " << dt << " phase " << phase << (trigger ? " trigger" : " solid"));
        SetUp();
        Time::SetFixedFrameTime(dt);
        Object("wall", {0.5f, 0}).Add<BoxCollider>(BoxColliderDef{.size = {1, 10}});
        float stepLength = 30.0f * dt;
        GameObject& shot = Mover("shot", {-3.0f - phase * stepLength, 0}, {30, 0}, trigger, 0.1f);
        float furthest = -100;
        for (int i = 0; i < int(1.0f / dt); i++) {
          Frames(1, dt);
          furthest = std::max(furthest, shot.position2().x);
        }
        if (trigger) {
          EXPECT_EQ(Count("wall:enter:shot"), 1);
          EXPECT_EQ(Count("shot:enter:wall"), 1);
        } else {
          EXPECT_EQ(Count("shot:hit:wall"), 1);
          EXPECT_LT(furthest, 0.0f) << "the shot went into the wall";
        }
        TearDown();
      }
}

// ---- Layers ----------------------------------------------------------------------------------

// What a fast shot is swept against: solid shapes of static and kinematic bodies, and of
// dynamic ones only for a bullet; the nearest of several; none on a layer it passes.
TEST_F(PhysicsTest, AFastShotStopsAtTheFirstSolidItIsSweptAgainst) {
  enum class Wall { Static, StaticBody, Kinematic, Dynamic };
  struct Case {
    const char* name;
    Wall wall;
    bool bullet;
    bool otherLayer;
    int hits;  // reports of "shot:hit:near"
  };
  const Case cases[] = {
      {"static collider", Wall::Static, false, false, 1},
      {"static body", Wall::StaticBody, false, false, 1},
      {"kinematic body", Wall::Kinematic, false, false, 1},
      {"dynamic body, bullet", Wall::Dynamic, true, false, 1},
      {"dynamic body, not a bullet", Wall::Dynamic, false, false, 0},
      {"a layer the shot passes", Wall::Static, true, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    PhysicsLayers::Set({"Default", "TransparentFX", "IgnoreRaycast", "Shot", "Glass"});
    PhysicsLayers::SetCollides(3, 4, false);
    // Two thin walls; without a sweep the shot (one unit per step) steps over both.
    for (float x : {0.0f, 2.0f}) {
      GameObject& w = Object(x == 0 ? "near" : "far", {x, 0});
      if (k.otherLayer && x == 0) w.SetLayer(4);
      if (k.wall == Wall::StaticBody) w.Add<Rigidbody>(RigidbodyDef{.type = BodyType::Static});
      if (k.wall == Wall::Kinematic) w.Add<Rigidbody>(RigidbodyDef{.type = BodyType::Kinematic});
      if (k.wall == Wall::Dynamic) w.Add<Rigidbody>(RigidbodyDef{.mass = 1000});
      w.Add<BoxCollider>(BoxColliderDef{.size = {0.2f, 4}});
    }
    GameObject& shot = Object("shot", {-3.5f, 0});
    shot.SetLayer(3);
    shot.Add<Rigidbody>(RigidbodyDef{.velocity = {60, 0}, .bullet = k.bullet});
    shot.Add<CircleCollider>(CircleColliderDef{.radius = 0.05f});
    Frames(4);  // the shot reaches x 0.5 (past the near wall) in four unswept steps
    EXPECT_EQ(Count("shot:hit:near"), k.hits);
    EXPECT_EQ(Count("shot:hit:far"), 0);
    if (k.hits > 0) {
      EXPECT_LT(shot.position2().x, 0.0f);
    }
  }
}

TEST_F(PhysicsTest, CollisionMatrixFiltersContactsFromTheNextStep) {
  PhysicsLayers::Set({"Default", "TransparentFX", "IgnoreRaycast", "", "", "", "", "", "Player", "Pickup"});
  ASSERT_EQ(PhysicsLayers::IndexOf("Pickup"), 9);
  EXPECT_EQ(PhysicsLayers::IndexOf("IgnoreRaycast"), kIgnoreRaycastLayer);
  PhysicsLayers::SetCollides(8, 9, false);
  GameObject& pickup = Area("pickup", {0, 0});
  pickup.SetLayer(9);
  GameObject& player = Mover("player", {0, 0});
  player.SetLayer(8);
  Frames(3);
  EXPECT_TRUE(log.empty());
  PhysicsLayers::SetCollides(9, 8, true);
  Frames(1);
  EXPECT_EQ(Count("pickup:enter:player"), 1);
  player.SetLayer(3);  // a layer change counts as well
  PhysicsLayers::SetCollides(3, 9, false);
  Frames(1);
  EXPECT_EQ(Count("pickup:exit:player"), 1);
}

// ---- Queries --------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastFindsTheFirstColliderOnItsLayers) {
  GameObject& ignored = Object("ignored", {1, 0});
  ignored.Add<BoxCollider>();
  ignored.SetLayer(kIgnoreRaycastLayer);
  GameObject& eight = Object("eight", {2, 0});
  eight.Add<BoxCollider>();
  eight.SetLayer(8);
  Area("trigger", {3, 0}, {1, 1});
  GameObject& tank = Object("tank", {5, 0});
  tank.Add<Rigidbody>(RigidbodyDef{.type = BodyType::Static});
  GameObject& hull = Object("hull", {0, 0}, &tank);
  hull.Add<BoxCollider>();
  Frames(1);

  struct Case {
    const char* name;
    uint32_t mask;
    const char* object;
    float distance;
  };
  const Case cases[] = {
      {"default mask skips the ignored layer", kDefaultQueryMask, "eight", 1.5f},
      {"every layer", kAllLayers, "ignored", 0.5f},
      {"triggers are hit", kDefaultQueryMask & ~(1u << 8), "trigger", 2.5f},
      {"a child collider names its body's object", 1u << 0 & ~0u, "trigger", 2.5f},
      {"nothing on the mask", 1u << 20, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool got = physics().Raycast({0, 0}, {2, 0}, 1e30f, hit, c.mask);
    ASSERT_EQ(got, c.object != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object->name(), c.object);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4);
    EXPECT_NEAR(hit.point.x, c.distance, 1e-4);
    EXPECT_NEAR(hit.point.y, 0, 1e-6);
    EXPECT_NEAR(hit.normal.x, -1, 1e-5);
  }
  // Past the trigger, the box of the tank: its body's object is the hit object.
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({3.6f, 0}, {1, 0}, 100, hit));
  EXPECT_EQ(hit.collider, hull.Get<BoxCollider>());
  EXPECT_EQ(hit.object, &tank);
  EXPECT_NEAR(hit.distance, 0.9f, 1e-4);
  EXPECT_FALSE(physics().Raycast({3.6f, 0}, {1, 0}, 0.8f, hit)) << "beyond maxDistance";
  EXPECT_FALSE(physics().Raycast({3.6f, 0}, {-1, 0}, 0.05f, hit));
  EXPECT_TRUE(physics().Raycast({5, 0}, {1, 0}, 100, hit) == false) << "a ray starting inside a shape passes it";
}

TEST_F(PhysicsTest, OverlapCircleAndRotatedBox) {
  auto dot = [&](const char* name, Vec2 p) {
    GameObject& o = Object(name, p);
    o.Add<CircleCollider>(CircleColliderDef{.radius = 0.05f});
    return &o;
  };
  GameObject* onDiagonal = dot("onDiagonal", {0.7f, 0.7f});
  dot("offDiagonal", {0.7f, -0.7f});
  GameObject* near = dot("near", {0, 1.5f});
  GameObject* hidden = dot("hidden", {0, 1.2f});
  hidden->SetLayer(kIgnoreRaycastLayer);
  Frames(1);
  ColliderList out;
  ASSERT_EQ(physics().OverlapBox({0, 0}, {2.2f, 0.2f}, 45, out), 1);
  EXPECT_EQ(&out[0]->gameObject(), onDiagonal);
  ASSERT_EQ(physics().OverlapCircle({0, 2}, 0.6f, out), 1);
  EXPECT_EQ(&out[0]->gameObject(), near);
  EXPECT_EQ(physics().OverlapCircle({0, 2}, 0.9f, out, kAllLayers), 2);
  EXPECT_EQ(physics().OverlapCircle({5, 5}, 1, out), 0);
  EXPECT_TRUE(out.empty());
}

// The layer activation: items enabled just now stand in marked cells and must be found
// by the one query over the composite of the warning tiles.
TEST_F(PhysicsTest, CompositeOverlapFindsEachColliderInItsCellsOnce) {
  GameObject& container = Object("container", {0, 0});
  auto& composite = container.Add<CompositeCollider>();
  container.SetLayer(kIgnoreRaycastLayer);
  const Vec2 marked[] = {{0, 0}, {1, 0}, {5, 5}};
  for (int i = 0; i < 40; i++) {
    GameObject& tile = scene().CreateObject("tile", &container);
    tile.SetPosition(i < 3 ? marked[i] : Vec2{9999, 9999});  // corner of the cell
    tile.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}, .offset = {0.5f, 0.5f}, .usedByComposite = true});
  }
  GameObject& straddler = Object("straddler", {1.0f, 0.5f});  // in two marked cells
  straddler.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
  GameObject& outside = Object("outside", {3.5f, 3.5f});
  outside.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
  GameObject& hiddenTrigger = Area("hiddenTrigger", {5.5f, 5.5f}, {0.2f, 0.2f});
  hiddenTrigger.SetLayer(kIgnoreRaycastLayer);
  Mover("walker", {0.4f, 0.8f}, {}, true, 0.15f);
  Frames(2);
  GameObject& item = Object("item", {5.5f, 5.5f});  // enabled now, not stepped yet
  item.Add<BoxCollider>(BoxColliderDef{.size = {0.8f, 0.8f}});

  composite.Rebuild();
  EXPECT_EQ(composite.boxCount(), 4u) << "the parked tiles make one box";
  ColliderList out;
  physics().OverlapCollider(composite, out, kAllLayers);
  std::vector<std::string> names;
  for (Collider* c : out) names.push_back(c->gameObject().name());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"hiddenTrigger", "item", "straddler", "walker"}));
  // The composite's boxes serve queries only: no contacts, no shape of their own.
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(physics().OverlapPoint({0.2f, 0.2f}, out, kAllLayers), 1);
  EXPECT_EQ(out[0], &composite);
  EXPECT_EQ(physics().OverlapPoint({0.2f, 0.2f}, out), 0) << "the container's layer is ignored by default";
  RaycastHit hit;
  EXPECT_TRUE(physics().Raycast({-2, 0.5f}, {1, 0}, 100, hit, kAllLayers));
  EXPECT_EQ(hit.collider, &composite);
  EXPECT_NEAR(hit.distance, 2.0f, 1e-4);
}

// An activation's shape is gathered a part per frame during the warning: what queries
// see must not change until the rebuild, and the rebuild must then give exactly the boxes
// a walk at that moment would have given.
TEST_F(PhysicsTest, APreparedCompositeKeepsItsOldShapeUntilTheRebuildAndThenMatchesAFreshOne) {
  GameObject& container = Object("container", {0, 0});
  auto& composite = container.Add<CompositeCollider>();
  container.SetLayer(kIgnoreRaycastLayer);
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 40; i++) {
    GameObject& tile = scene().CreateObject("tile", &container);
    tile.SetPosition(i < 2 ? Vec2{float(i), 0} : Vec2{9999, 9999});
    tile.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}, .offset = {0.5f, 0.5f}, .usedByComposite = true});
    tiles.push_back(&tile);
  }
  Frames(1);
  EXPECT_TRUE(composite.PrepareStep(1000)) << "boxes never merged: left to the rebuild";
  composite.Rebuild();  // the first activation merges them
  ASSERT_EQ(composite.boxCount(), 3u);

  // The next staging: three cells elsewhere, the old ones parked.
  for (int i = 0; i < 40; i++)
    tiles[size_t(i)]->SetPosition(i < 3 ? Vec2{5.0f + float(i), 5} : Vec2{9999, 9999});
  int steps = 1;
  while (!composite.PrepareStep(7)) steps++;
  EXPECT_GT(steps, 3) << "a part per call";
  ColliderList out;
  EXPECT_EQ(physics().OverlapPoint({0.5f, 0.5f}, out, kAllLayers), 1) << "the old shape serves until the rebuild";
  EXPECT_EQ(physics().OverlapPoint({5.5f, 5.5f}, out, kAllLayers), 0);

  composite.Rebuild();
  const std::vector<CompositeCollider::Box> prepared(composite.boxes().begin(), composite.boxes().end());
  composite.Rebuild();  // a walk now, with nothing prepared
  ASSERT_EQ(composite.boxes().size(), prepared.size());
  for (size_t i = 0; i < prepared.size(); i++) {
    EXPECT_EQ(composite.boxes()[i].center, prepared[i].center);
    EXPECT_EQ(composite.boxes()[i].halfSize, prepared[i].halfSize);
  }
  EXPECT_EQ(physics().OverlapPoint({6.5f, 5.5f}, out, kAllLayers), 1);
  EXPECT_EQ(physics().OverlapPoint({0.5f, 0.5f}, out, kAllLayers), 0);
}

// The boxes' proxies are made in advance in a spare tree, and the rebuild trades trees.
// Rays along edges and through corners, where two boxes tie, must hit as after a walk.
TEST_F(PhysicsTest, AStagedRebuildAnswersAsAWalkedOneAndARemovedCompositeLeavesNoStagingBehind) {
  GameObject& container = Object("container", {0, 0});
  auto& composite = container.Add<CompositeCollider>();
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 12; i++) {
    GameObject& tile = scene().CreateObject("tile", &container);
    tile.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}, .offset = {0.5f, 0.5f}, .usedByComposite = true});
    tiles.push_back(&tile);
  }
  auto place = [&](int shift) {
    for (int i = 0; i < 12; i++)
      tiles[size_t(i)]->SetPosition(i < 9 ? Vec2{float(i % 3 + shift), float(i / 3)} : Vec2{9999, 9999});
  };
  struct Ray {
    Vec2 from, direction;
  };
  const Ray rays[] = {{{-5, 0.5f}, {1, 0}}, {{-5, 1}, {1, 0}},  {{-5, -5}, {1, 1}},
                      {{1, -5}, {0, 1}},    {{10, 3}, {-1, 0}}, {{2, 2}, {1, 0.25f}}};
  auto answers = [&] {
    std::vector<std::string> out;
    for (const Ray& r : rays) {
      RaycastHit hit;
      if (!physics().Raycast(r.from, r.direction, 100, hit, kAllLayers)) {
        out.push_back("miss");
        continue;
      }
      out.push_back(std::to_string(hit.point.x) + "," + std::to_string(hit.point.y) + " n" +
                    std::to_string(hit.normal.x) + "," + std::to_string(hit.normal.y));
    }
    ColliderList found;
    for (float x = -1.5f; x < 6; x += 0.5f) out.push_back(std::to_string(physics().OverlapPoint({x, 1}, found, kAllLayers)));
    return out;
  };
  place(0);
  Frames(1);
  composite.Rebuild();
  for (int shift : {1, 2, 0}) {
    place(shift);
    while (!composite.PrepareStep(4)) {
    }
    composite.Rebuild();  // staged
    const std::vector<std::string> staged = answers();
    composite.Rebuild();  // walked
    EXPECT_EQ(answers(), staged) << "shift " << shift;
  }

  // Removed while its next shape is staged: nothing of it stays for a later composite.
  place(1);
  while (!composite.PrepareStep(4)) {
  }
  container.Remove(composite);
  Frames(1);
  GameObject& other = Object("other", {0, 0});
  auto& second = other.Add<CompositeCollider>();
  AddCompositeCell(other, "cell", Vec2{20, 20});
  Frames(1);
  while (!second.PrepareStep(4)) {
  }
  second.Rebuild();
  ColliderList found;
  EXPECT_EQ(physics().OverlapPoint({20.5f, 20.5f}, found, kAllLayers), 1);
  EXPECT_EQ(physics().OverlapPoint({1.5f, 0.5f}, found, kAllLayers), 0) << "the removed composite's boxes";
}

// A layer's activation asks which colliders stand in its marked cells while its own new
// items, enabled that frame, stand there too, still loose. Leaving those out must give
// the plain query's list, in its order, less them (a deeper one included), and count them.
TEST_F(PhysicsTest, ACompositeQueryLeavingOutASubtreeFindsTheRestInTheSameOrder) {
  GameObject& container = Object("container", {0, 0});
  auto& composite = container.Add<CompositeCollider>();
  container.SetLayer(kIgnoreRaycastLayer);
  for (int i = 0; i < 4; i++) {
    AddCompositeCell(container, "tile", Vec2{float(i), 0});
  }
  // Already stepped: in the world, found through Box2D.
  GameObject& stepped = Object("stepped", {2.5f, 0.5f});
  stepped.Add<BoxCollider>(BoxColliderDef{.size = {0.5f, 0.5f}});
  GameObject& outside = Object("outside", {9.5f, 0.5f});
  outside.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
  // A second composite over one of the cells: its boxes share the query tree.
  GameObject& pit = Object("pit", {0, 0});
  auto& pitShape = pit.Add<CompositeCollider>();
  AddCompositeCell(pit, "pit cell", Vec2{1, 0});
  Frames(2);
  composite.Rebuild();
  pitShape.Rebuild();

  // Enabled since the last step: loose, mixed with the layer's own items in the list.
  GameObject& layer = scene().CreateObject("layer");
  auto loose = [&](const std::string& name, Vec2 at, GameObject* parent) -> GameObject& {
    GameObject& o = Object(name, at, parent);
    o.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
    return o;
  };
  loose("leftover", {3.5f, 0.5f}, nullptr);
  loose("wall", {0.5f, 0.5f}, &layer);
  GameObject& turret = loose("turret", {1.5f, 0.5f}, &layer);
  loose("barrel", {1.5f, 0.6f}, &turret);
  loose("enemy", {0.5f, 0.4f}, nullptr);
  loose("far", {7.5f, 0.5f}, &layer);  // outside the cells: never found either way

  ColliderList plain, except;
  physics().OverlapCollider(composite, plain, kAllLayers);
  size_t skipped = 99;
  physics().OverlapCollider(composite, except, kAllLayers, layer, skipped);
  auto names = [](const ColliderList& list) {
    std::vector<std::string> n;
    for (const Collider* c : list) n.push_back(c->gameObject().name());
    return n;
  };
  std::vector<std::string> expected;
  for (const std::string& n : names(plain))
    if (n != "wall" && n != "turret" && n != "barrel") expected.push_back(n);
  EXPECT_EQ(names(plain).size(), 7u) << "the stepped box, the other composite, the leftover, the enemy and the "
                                         "three own items";
  EXPECT_NE(std::find(expected.begin(), expected.end(), "pit"), expected.end());
  EXPECT_EQ(names(except), expected);
  EXPECT_EQ(skipped, 4u) << "every loose collider below the layer, tested or not";

  // A plain collider as the probe: the same rule.
  GameObject& probe = Object("probe", {1.5f, 0.5f});
  auto& box = probe.Add<BoxCollider>(BoxColliderDef{.size = {3, 1}});
  physics().OverlapCollider(box, plain, kAllLayers);
  physics().OverlapCollider(box, except, kAllLayers, layer, skipped);
  expected.clear();
  for (const std::string& n : names(plain))
    if (n != "wall" && n != "turret" && n != "barrel") expected.push_back(n);
  EXPECT_NE(names(plain), expected);
  EXPECT_EQ(names(except), expected);
}

// Merged boxes leave the step for good. Removing one moves the last collider of the list
// into its place: that collider must still be synced (here: moved onto the mover's way),
// and a merged box still tells the body above it when asked.
TEST_F(PhysicsTest, MergedBoxesLeaveTheStepAndTheRestKeepsTheirPlaces) {
  GameObject& container = Object("container", {0, 0});
  container.Add<CompositeCollider>();
  container.SetLayer(kIgnoreRaycastLayer);
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 5; i++) {
    tiles.push_back(&AddCompositeCell(container, "tile", Vec2{9999, 9999}));
  }
  GameObject& area = Area("area", {50, 50});  // last in the list
  Frames(2);
  auto* box = tiles[4]->Get<BoxCollider>();
  EXPECT_EQ(box->attachedBody(), nullptr);
  EXPECT_EQ(&box->bodyObject(), tiles[4]);
  tiles[0]->Destroy();
  Frames(1);
  area.SetPosition(Vec2{0, 0});
  Mover("mover", {-3, 0}, {6, 0});
  Frames(40);
  EXPECT_EQ(Count("area:enter:mover"), 1) << "the collider moved into a merged box's place was left out of the step";
  auto& rb = container.Add<Rigidbody>(RigidbodyDef{.type = BodyType::Kinematic});
  Frames(1);
  EXPECT_EQ(box->attachedBody(), &rb);
  EXPECT_EQ(&box->bodyObject(), &container);
  EXPECT_EQ(Count("container:enter:mover"), 0) << "a merged box forms no contacts";
}

// A disabled collider is left out of the step until it is enabled again. What changed
// above it meanwhile counts, asked while it sleeps or once it wakes: moved under a body
// while inactive, it rides with that body; its own body removed, it is static again.
TEST_F(PhysicsTest, ASleepingColliderWakesWithTheBodyItHasNow) {
  GameObject& carrier = Object("carrier", {-3, 0});
  auto& carrierBody = carrier.Add<Rigidbody>(RigidbodyDef{.velocity = {6, 0}});
  carrier.SetActive(false);
  Area("area", {0, 0});
  GameObject& rider = Object("rider", {-3, 0});
  auto& riderCollider = rider.Add<CircleCollider>(CircleColliderDef{.radius = 0.25f, .isTrigger = true});
  GameObject& loner = Object("loner", {5, 5});
  loner.Add<Rigidbody>(RigidbodyDef{});
  auto& lonerCollider = loner.Add<CircleCollider>(CircleColliderDef{.radius = 0.25f, .isTrigger = true});
  Frames(2);
  rider.SetActive(false);
  loner.SetActive(false);
  Frames(3);  // both asleep
  rider.SetParent(&carrier);
  loner.Remove(*loner.Get<Rigidbody>());
  Frames(2);
  EXPECT_EQ(riderCollider.attachedBody(), &carrierBody);
  EXPECT_EQ(lonerCollider.attachedBody(), nullptr);
  carrier.SetActive(true);
  rider.SetActive(true);
  loner.SetPosition(Vec2{10, 0});
  loner.SetActive(true);
  Mover("walker", {10, -3}, {0, 6});
  EXPECT_EQ(riderCollider.attachedBody(), &carrierBody);
  Frames(40);
  EXPECT_EQ(Count("area:enter:rider"), 1) << "the woken rider did not move with its new body";
  EXPECT_EQ(Count("loner:enter:walker"), 1) << "the woken loner is not where it was put";
  EXPECT_NEAR(rider.position().x, carrier.position().x, 1e-4);
  EXPECT_NEAR(loner.position().x, 10, 1e-4);
}

// ---- What the step passes by, and what queries settle early ---------------------------------

// Queries settle most tests from the shapes' bounds and leave the rest to Box2D's own
// overlap test: at every distance around touching, above all within Box2D's skin, the
// answer must be the one b2TestOverlap gives for the same two shapes.
TEST_F(PhysicsTest, QueriesAgreeWithBox2DsOverlapTestAtEveryDistance) {
  struct Target {
    GameObject* object;
    b2Vec2 center;
    float angle;  // degrees; a box 0.5 wide
    bool isCircle;  // radius 0.25
  };
  std::vector<Target> targets;
  auto add = [&](b2Vec2 at, bool isCircle, float angle) {
    GameObject& o = scene().CreateObject(isCircle ? "circle" : "box");
    o.SetPosition(Vec2{at.x, at.y});
    if (isCircle) {
      o.Add<CircleCollider>(CircleColliderDef{.radius = 0.25f});
    } else {
      o.Add<BoxCollider>(BoxColliderDef{.size = {0.5f, 0.5f}, .angle = angle});
    }
    targets.push_back({&o, at, angle, isCircle});
  };
  // Rows of circles and boxes (some turned) whose left edges step through the probe's
  // right edge at x = 2, from well inside to well outside.
  for (int i = 0; i <= 80; i++) {
    float x = 2 + (-0.05f + 0.00125f * float(i)) + 0.25f;
    add(b2Vec2(x, 0), true, 0);
    add(b2Vec2(x, 1), false, 0);
    add(b2Vec2(x, -1), false, 30);
  }
  add(b2Vec2(0, 0), true, 0);    // deep inside every probe
  add(b2Vec2(30, 30), true, 0);  // far from all of them
  Frames(1);

  struct Case {
    const char* probe;
    std::function<int(ColliderList&)> query;
    std::function<void(b2PolygonShape&, b2CircleShape&, bool&)> shape;
  };
  const Case cases[] = {
      {"axis-aligned box", [&](auto& out) { return physics().OverlapBox({0, 0}, {4, 4}, 0, out); },
       [](b2PolygonShape& p, b2CircleShape&, bool& circle) {
         p.SetAsBox(2, 2, b2Vec2(0, 0), 0);
         circle = false;
       }},
      {"turned box", [&](auto& out) { return physics().OverlapBox({0, 0}, {4, 4}, 1, out); },
       [](b2PolygonShape& p, b2CircleShape&, bool& circle) {
         p.SetAsBox(2, 2, b2Vec2(0, 0), 1 * kDegToRad);
         circle = false;
       }},
      {"circle", [&](auto& out) { return physics().OverlapCircle({0, 0}, 2, out); },
       [](b2PolygonShape&, b2CircleShape& c, bool& circle) {
         c.m_p.Set(0, 0);
         c.m_radius = 2;
         circle = true;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.probe);
    ColliderList out;
    k.query(out);
    b2PolygonShape poly;
    b2CircleShape circle;
    bool isCircle = false;
    k.shape(poly, circle, isCircle);
    const b2Shape& probe = isCircle ? static_cast<const b2Shape&>(circle) : poly;
    b2Transform id;
    id.SetIdentity();
    int expectedHits = 0;
    for (const Target& t : targets) {
      b2CircleShape targetCircle;
      targetCircle.m_p = t.center;
      targetCircle.m_radius = 0.25f;
      b2PolygonShape targetBox;
      targetBox.SetAsBox(0.25f, 0.25f, t.center, t.angle * kDegToRad);
      const b2Shape& shape = t.isCircle ? static_cast<const b2Shape&>(targetCircle) : targetBox;
      bool expected = b2TestOverlap(&probe, 0, &shape, 0, id, id);
      Collider* c = t.object->Get<Collider>();
      bool found = std::find(out.begin(), out.end(), c) != out.end();
      EXPECT_EQ(found, expected) << t.object->name() << " at " << t.object->position2().x << ", "
                                 << t.object->position2().y;
      expectedHits += expected;
    }
    EXPECT_EQ(int(out.size()), expectedHits);
    EXPECT_GT(expectedHits, 10);
    EXPECT_LT(expectedHits, int(targets.size()) - 10);
  }
}

// Composites are found on their layers whatever the order their boxes are met in, also
// when the query stops looking once every composite is settled.
TEST_F(PhysicsTest, OverlapsFindEveryCompositeOnItsLayers) {
  const int layers[] = {0, kIgnoreRaycastLayer, 5};
  std::vector<CompositeCollider*> composites;
  for (int i = 0; i < 3; i++) {
    GameObject& container = Object("container" + std::to_string(i), {0, 0});
    container.SetLayer(layers[i]);
    composites.push_back(&container.Add<CompositeCollider>());
    for (int k = 0; k < 30; k++) {
      GameObject& tile = scene().CreateObject("tile", &container);
      tile.SetPosition(Vec2{float(k % 6) + float(i) * 0.5f, float(k / 6)});
      tile.Add<BoxCollider>(BoxColliderDef{.size = {1, 1}, .usedByComposite = true});
    }
  }
  GameObject& stone = Object("stone", {2, 2});
  stone.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
  Frames(1);
  for (CompositeCollider* c : composites) c->Rebuild();
  auto names = [](const ColliderList& out) {
    std::vector<std::string> n;
    for (Collider* c : out) n.push_back(c->gameObject().name());
    std::sort(n.begin(), n.end());
    return n;
  };
  ColliderList out;
  physics().OverlapBox({2, 2}, {10, 10}, 0, out, kAllLayers);
  EXPECT_EQ(names(out), (std::vector<std::string>{"container0", "container1", "container2", "stone"}));
  physics().OverlapBox({2, 2}, {10, 10}, 0, out);
  EXPECT_EQ(names(out), (std::vector<std::string>{"container0", "container2", "stone"}));
  physics().OverlapPoint({-0.3f, 0.1f}, out, kAllLayers);
  EXPECT_EQ(names(out), (std::vector<std::string>{"container0"})) << "only the first composite reaches x -0.3";
  physics().OverlapCollider(*composites[1], out, kAllLayers);
  EXPECT_EQ(names(out), (std::vector<std::string>{"container0", "container2", "stone"}));
  composites[2]->gameObject().SetActive(false);
  physics().OverlapBox({2, 2}, {10, 10}, 0, out, kAllLayers);
  EXPECT_EQ(names(out), (std::vector<std::string>{"container0", "container1", "stone"}));
}

// The step passes by a collider whose placement and fields stayed as they were; every
// kind of change must still reach its shape at the next step.
TEST_F(PhysicsTest, EveryChangeOfAShapeReachesTheNextStep) {
  struct Case {
    const char* name;
    Vec2 probe;  // inside the changed shape only
    std::function<void(GameObject& body, GameObject& child, GameObject& still)> change;
  };
  const Case cases[] = {
      {"radius of a body's own circle", {0, 0.8f},
       [](GameObject& body, GameObject&, GameObject&) { body.Get<CircleCollider>()->radius = 1; }},
      {"scale of a body's object", {0, 0.8f}, [](GameObject& body, GameObject&, GameObject&) { body.SetLocalScale({2, 2}); }},
      {"offset of a body's own circle", {0, 3},
       [](GameObject& body, GameObject&, GameObject&) { body.Get<CircleCollider>()->offset = {0, 3}; }},
      {"a child collider moved on its body", {3, 1},
       [](GameObject&, GameObject& child, GameObject&) { child.SetLocalPosition(Vec2{3, 1}); }},
      {"a child collider turned on its body", {2, 0.4f},
       [](GameObject&, GameObject& child, GameObject&) { child.SetLocalRotation(90); }},
      {"size of a static box", {10, 1.2f},
       [](GameObject&, GameObject&, GameObject& still) { still.Get<BoxCollider>()->size = {1, 3}; }},
      {"angle of a static box", {10, 0.4f},
       [](GameObject&, GameObject&, GameObject& still) { still.Get<BoxCollider>()->angle = 90; }},
      {"a static box's parent moved", {13, 0},
       [](GameObject&, GameObject&, GameObject& still) { still.parent()->SetPosition(Vec2{3, 0}); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    GameObject& body = Object("body", {0, 0});
    body.Add<Rigidbody>(RigidbodyDef{.type = BodyType::Kinematic});
    body.Add<CircleCollider>(CircleColliderDef{.radius = 0.5f});
    GameObject& child = Object("child", {2, 0}, &body);
    child.Add<BoxCollider>(BoxColliderDef{.size = {1, 0.2f}});
    GameObject& base = Object("base", {0, 0});
    GameObject& still = Object("still", {10, 0}, &base);
    still.Add<BoxCollider>(BoxColliderDef{.size = {1, 0.2f}});
    Frames(3);
    ColliderList out;
    EXPECT_EQ(physics().OverlapPoint(k.probe, out), 0);
    k.change(body, child, still);
    Frames(1);
    EXPECT_EQ(physics().OverlapPoint(k.probe, out), 1);
    Frames(2);
    EXPECT_EQ(physics().OverlapPoint(k.probe, out), 1) << "and it stays";
  }
}

// A body left out of the step while disabled comes back however it is enabled again,
// where its object stands then.
TEST_F(PhysicsTest, ABodyDisabledForLongComesBackWhereItsObjectIsNow) {
  struct Case {
    const char* name;
    std::function<void(GameObject& parent, GameObject& mover, bool on)> turn;
  };
  const Case cases[] = {
      {"the body", [](GameObject&, GameObject& m, bool on) { m.Get<Rigidbody>()->SetEnabled(on); }},
      {"its object", [](GameObject&, GameObject& m, bool on) { m.SetActive(on); }},
      {"its parent", [](GameObject& p, GameObject&, bool on) { p.SetActive(on); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    Area("area", {10, 0});
    GameObject& parent = scene().CreateObject("parent");
    GameObject& mover = Object("mover", {0, 0}, &parent);
    mover.Add<Rigidbody>(RigidbodyDef{.velocity = {6, 0}});
    mover.Add<CircleCollider>(CircleColliderDef{.radius = 0.25f, .isTrigger = true});
    Frames(2);
    k.turn(parent, mover, false);
    Frames(30);
    Vec2 parked = mover.position2();
    mover.SetPosition(Vec2{7, 0});
    Frames(30);
    EXPECT_EQ(mover.position2(), (Vec2{7, 0})) << "moved from " << parked.x;
    EXPECT_TRUE(log.empty());
    k.turn(parent, mover, true);
    Frames(60);
    EXPECT_GT(mover.position2().x, 12.0f);
    EXPECT_EQ(Count("area:enter:mover"), 1);
    EXPECT_EQ(Count("area:exit:mover"), 1);
  }
}

// ---- Steady play allocates nothing ----------------------------------------------------------

class Bouncer : public Component {
  LF_COMPONENT(Bouncer)
 public:
  void OnCollisionEnter(const Collision& c) override {
    Rigidbody* rb = gameObject().Get<Rigidbody>();
    Vec2 v = rb->velocity();
    rb->SetVelocity(Vec2{c.normalX, c.normalY} * 3.0f + v * 0.1f);
  }
  void OnTriggerStay(Collider&) override { stays++; }
  int stays = 0;
};

TEST_F(PhysicsTest, StepsAndQueriesAllocateNothingOnceWarm) {
  for (int i = 0; i < 20; i++) {
    GameObject& wall = scene().CreateObject("wall");
    wall.SetPosition(Vec2{float(i) - 10, i % 2 ? 6.0f : -6.0f});
    wall.Add<BoxCollider>();
  }
  AddFloor(5);
  AddBalls<Bouncer>(40, 8);
  Frames(300);
  ColliderList out;
  out.reserve(512);
  RaycastHit hit;
  uint64_t before = AllocationCount();
  for (int i = 0; i < 300; i++) {
    physics().Step(kDt);
    physics().OverlapCircle({0, 0}, 3, out);
    physics().Raycast({-20, 0.1f}, {1, 0}, 1e30f, hit);
  }
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_GT(physics().triggerPairCount(), 0);
}

// Each game gets a fresh world. Box2D takes its memory through the game's recycling (its
// chunks, tree and pair buffers), as do the world's own tables, so once one world has been
// made and gone, the next is built, filled and stepped without the heap.
TEST_F(PhysicsTest, AFreshWorldTakesTheLastOnesMemory) {
  if (!AllocationCountingEnabled()) GTEST_SKIP() << "allocations are not counted in this build";
  // A game: the last one's objects go, a fresh world, the new objects, play.
  auto game = [this] {
    scene().Clear();
    engine_->ResetPhysics();
    AddFloor(12);
    AddBalls(60, 10);
    Frames(120);
    return physics().triggerPairCount();
  };
  const int pairs = game();
  ASSERT_GT(pairs, 0);
  ASSERT_EQ(game(), pairs);  // the scene's own memory warmed up too
  const uint64_t before = AllocationCount();
  EXPECT_EQ(game(), pairs);
  EXPECT_EQ(AllocationCount() - before, 0u);
}

}  // namespace
}  // namespace lf
