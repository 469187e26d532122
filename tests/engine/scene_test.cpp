// The lifecycle, messages, routines and removal semantics that the game's timings rest on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/recycling_allocator.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

// Components reach the running test's log through this pointer, as they have no access to the
// fixture. SetUp points it at the fixture's list and TearDown clears it, so a note written outside
// a test is dropped.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

// Writes its lifecycle calls into the shared log under its tag, so the order across several
// components can be compared as one list. OnUpdate counts instead of noting, which keeps the log
// the same however many frames a test runs.
class Probe : public Component {
  LF_COMPONENT(Probe)
 public:
  explicit Probe(std::string tag = "p") : tag_(std::move(tag)) {}
  void OnCreate() override { Note(tag_ + ".create"); }
  void OnEnable() override { Note(tag_ + ".enable"); }
  void OnStart() override { Note(tag_ + ".start"); }
  void OnUpdate() override { updates++; }
  void OnDisable() override { Note(tag_ + ".disable"); }
  void OnDestroy() override { Note(tag_ + ".destroy"); }

  // The four handlers take nothing, an int, a float and a bool, so that each kind of argument has
  // a receiver to arrive at.
  static void RegisterMessages(MessageTable<Probe>& m) {
    m.On("Ping", &Probe::Ping);
    m.On("TakeDamage", &Probe::TakeDamage);
    m.On("SetSpeed", &Probe::SetSpeed);
    m.On("Flag", &Probe::Flag);
  }
  void Ping() { Note(tag_ + ".ping"); }
  void TakeDamage(int amount) { Note(tag_ + ".damage" + std::to_string(amount)); }
  // Stores the value instead of noting it, so a test can compare the exact float; the same goes
  // for Flag.
  void SetSpeed(float s) { speed = s; }
  void Flag(bool b) { flag = b; }

  int updates = 0;
  float speed = 0;
  bool flag = false;

 private:
  std::string tag_;
};

// A second type that answers Ping and overrides no lifecycle handler. It stands between other
// components where a test needs one without an OnUpdate, or one that writes nothing to the log
// when it wakes.
class OtherReceiver : public Component {
  LF_COMPONENT(OtherReceiver)
 public:
  static void RegisterMessages(MessageTable<OtherReceiver>& m) { m.On("Ping", &OtherReceiver::Ping); }
  void Ping() { Note("other.ping"); }
};

class SceneTest : public ::testing::Test {
 protected:
  // Time is reset before the engine is made because tests compare absolute frame numbers, such as
  // step0@0. The log is connected first, so that notes have a list to go to from the start.
  void SetUp() override {
    Time::Reset();
    g_log = &log;
    engine = testing::MakeHeadlessEngine();
  }
  // The engine goes first, while g_log still points at a live list, so a handler that runs during
  // the teardown can still note. The pointer is cleared after it because the list dies with the
  // fixture.
  void TearDown() override {
    engine.reset();
    g_log = nullptr;
  }
  // Every frame is given the same step, however long it really takes, so game time can be counted
  // in frames: 30 of them make half a second.
  void Frame() { engine->Frame(1.0f / 60.0f); }
  Scene& scene() { return engine->scene(); }

  // Declared before the engine, so it is destroyed after it.
  std::vector<std::string> log;
  std::unique_ptr<Engine> engine;
};

using Log = std::vector<std::string>;

TEST_F(SceneTest, CreatedActiveRunsCreateThenEnableInsideTheCallAndStartsNextFrame) {
  GameObject& o = scene().CreateObject("o");
  // The object is already active, so create and enable have both run by the time Add returns.
  o.Add<Probe>("a");
  EXPECT_EQ(log, (Log{"a.create", "a.enable"}));
  Frame();
  EXPECT_EQ(log, (Log{"a.create", "a.enable", "a.start"}));
  // Start and the first update fall in the same frame: one frame gives one start and one update.
  EXPECT_EQ(o.Get<Probe>()->updates, 1);
}

TEST_F(SceneTest, TemplateDefersAwakeningUntilTheWholeTreeIsBuilt) {
  // The build function notes "built" as its last act, so anything logged before that word would
  // have run on a half-built tree.
  Template t{"Tree", [](GameObject& root) {
               root.Add<Probe>("root");
               GameObject& child = root.scene().CreateObject("child", &root);
               child.Add<Probe>("child");
               Note("built");
             }};
  scene().Instantiate(t);
  // Each object gets its create and enable together, the parent before the child; it is not all
  // creates first and then all enables.
  EXPECT_EQ(log, (Log{"built", "root.create", "root.enable", "child.create", "child.enable"}));
}

TEST_F(SceneTest, CreatedInactiveRunsNothingUntilFirstEnabled) {
  Template t{"Off", [](GameObject& root) {
               root.Add<Probe>("a");
               // Switched off during the build, before the awakening, so not even a create or a
               // disable is noted.
               root.SetActive(false);
             }};
  GameObject* o = scene().Instantiate(t);
  Frame();
  EXPECT_TRUE(log.empty());
  // The first activation makes up for the missed create, inside the call; start still waits for
  // the next frame.
  o->SetActive(true);
  EXPECT_EQ(log, (Log{"a.create", "a.enable"}));
  Frame();
  EXPECT_EQ(log.back(), "a.start");
}

TEST_F(SceneTest, DisablingAParentDisablesExactlyTheChildrenThatWereActive) {
  GameObject& parent = scene().CreateObject("parent");
  parent.Add<Probe>("parent");
  GameObject& on = scene().CreateObject("on", &parent);
  on.Add<Probe>("on");
  GameObject& off = scene().CreateObject("off", &parent);
  off.Add<Probe>("off");
  // This child is off by its own flag, so neither switch of the parent may reach it.
  off.SetActive(false);
  log.clear();

  parent.SetActive(false);
  EXPECT_EQ(log, (Log{"parent.disable", "on.disable"}));
  // The two flags part here: the child is inactive because of its parent, but its own flag stays
  // on. That flag is what brings it back when the parent returns.
  EXPECT_FALSE(on.activeInHierarchy());
  EXPECT_TRUE(on.activeSelf());
  log.clear();

  parent.SetActive(true);
  // Coming back runs enable again but not create, and the child that was off by itself stays off.
  EXPECT_EQ(log, (Log{"parent.enable", "on.enable"}));
  EXPECT_FALSE(off.activeInHierarchy());
}

TEST_F(SceneTest, ReparentingUnderAnInactiveParentDisablesAndBack) {
  GameObject& hidden = scene().CreateObject("hidden");
  hidden.SetActive(false);
  GameObject& o = scene().CreateObject("o");
  o.Add<Probe>("o");
  log.clear();
  // The move changes whether the object is active in the hierarchy without touching its own flag,
  // and the handlers run inside SetParent.
  o.SetParent(&hidden);
  EXPECT_EQ(log, (Log{"o.disable"}));
  o.SetParent(nullptr);
  EXPECT_EQ(log, (Log{"o.disable", "o.enable"}));
}

TEST_F(SceneTest, ChildUnderDisabledParentFirstWakesWhenParentIsEnabled) {
  GameObject& parent = scene().CreateObject("parent");
  parent.SetActive(false);
  Template t{"Kid", [](GameObject& root) { root.Add<Probe>("kid"); }};
  // The copy's own flag is on, but an inactive parent above it holds back even its create until
  // the parent is enabled.
  scene().Instantiate(t, &parent);
  EXPECT_TRUE(log.empty());
  parent.SetActive(true);
  EXPECT_EQ(log, (Log{"kid.create", "kid.enable"}));
}

TEST_F(SceneTest, StartWaitsUntilTheComponentIsEnabled) {
  GameObject& o = scene().CreateObject("o");
  Probe& p = o.Add<Probe>("a");
  // Disabled after create and enable but before any frame, so start is still owed. Two frames pass
  // without a start or an update.
  p.SetEnabled(false);
  Frame();
  Frame();
  EXPECT_EQ(log, (Log{"a.create", "a.enable", "a.disable"}));
  EXPECT_EQ(p.updates, 0);
  // Enable is noted inside the call; the owed start and the first update follow together in the
  // next frame.
  p.SetEnabled(true);
  EXPECT_EQ(log.back(), "a.enable");
  Frame();
  EXPECT_EQ(log.back(), "a.start");
  EXPECT_EQ(p.updates, 1);
}

// Components that wait to start keep their place: when they are enabled they start in
// the order they were first enabled in, before what was created after them, however
// long they waited and whatever started in between.
TEST_F(SceneTest, WaitingComponentsStartInTheOrderTheyFirstCameIn) {
  Probe& a = scene().CreateObject("a").Add<Probe>("a");
  Probe& b = scene().CreateObject("b").Add<Probe>("b");
  a.SetEnabled(false);
  b.SetEnabled(false);
  Frame();
  scene().CreateObject("c").Add<Probe>("c");
  Frame();  // c starts, a and b wait
  for (int i = 0; i < 3; i++) Frame();
  log.clear();
  scene().CreateObject("d").Add<Probe>("d");
  // The two are enabled in reverse, b before a, yet a must start first: the place comes from the
  // first enable, not from the latest one. Both also go before d, which was created while they
  // were waiting.
  b.SetEnabled(true);
  a.SetEnabled(true);
  Probe& e = scene().CreateObject("e").Add<Probe>("e");
  // Enabled by its creation and switched off at once, so e has a place but does not start in this
  // frame.
  e.SetEnabled(false);
  Frame();
  EXPECT_EQ(log, (Log{"d.create", "d.enable", "b.enable", "a.enable", "e.create", "e.enable", "e.disable", "a.start",
                      "b.start", "d.start"}));
  log.clear();
  scene().CreateObject("f").Add<Probe>("f");
  Frame();
  // f has started in the meantime; e starts alone once it is enabled, and nothing that has already
  // started is started again.
  e.SetEnabled(true);
  Frame();
  EXPECT_EQ(log, (Log{"f.create", "f.enable", "f.start", "e.enable", "e.start"}));
}

TEST_F(SceneTest, RemovalIsDeferredToTheEndOfTheFrameWithDisableThenDestroy) {
  GameObject& parent = scene().CreateObject("parent");
  parent.Add<Probe>("parent");
  GameObject& child = scene().CreateObject("child", &parent);
  child.Add<Probe>("child");
  // Handles are taken up front because the references can't be used once the frame has removed the
  // objects.
  ObjectHandle h = parent.handle(), ch = child.handle();
  Frame();
  log.clear();

  // Destroy only marks the object: the handle stays valid and no handler runs until the frame
  // ends.
  parent.Destroy();
  EXPECT_TRUE(h.Valid());
  EXPECT_EQ(parent.childCount(), 1u);  // still counts as a child until the end of the frame
  EXPECT_TRUE(log.empty());
  Frame();
  EXPECT_FALSE(h.Valid());
  EXPECT_FALSE(ch.Valid());
  // The whole tree is disabled before any of it is destroyed, parent before child in both passes,
  // so an OnDestroy finds the rest of the tree disabled already.
  EXPECT_EQ(log, (Log{"parent.disable", "child.disable", "parent.destroy", "child.destroy"}));
}

TEST_F(SceneTest, RemovingOneComponentKeepsTheObject) {
  GameObject& o = scene().CreateObject("o");
  Probe& p = o.Add<Probe>("a");
  o.Add<OtherReceiver>();
  Frame();
  log.clear();
  o.Remove(p);
  // Get stops finding the component at once, before the frame that notes its disable and destroy.
  EXPECT_EQ(o.Get<Probe>(), nullptr);
  Frame();
  EXPECT_EQ(log, (Log{"a.disable", "a.destroy"}));
  ASSERT_NE(o.Get<OtherReceiver>(), nullptr);
}

TEST_F(SceneTest, HandlesOfRemovedObjectsStopResolvingEvenWhenTheSlotIsReused) {
  GameObject& a = scene().CreateObject("a");
  ObjectHandle ha = a.handle();
  a.Destroy();
  Frame();
  GameObject& b = scene().CreateObject("b");
  // The new object takes the old one's slot, so both handles hold the same index. The stale one
  // must still resolve to null, which means the index alone can't decide.
  EXPECT_EQ(b.handle().index, ha.index);
  EXPECT_EQ(ha.Get(), nullptr);
  EXPECT_EQ(b.handle().Get(), &b);
}

TEST_F(SceneTest, IterationSurvivesCreationAndRemovalMidFrame) {
  // Creates an object and destroys its own from inside OnUpdate, while the scene is going through
  // its updates. The flag limits it to one spawn.
  class Spawner : public Component {
    LF_COMPONENT(Spawner)
   public:
    void OnUpdate() override {
      if (done) return;
      done = true;
      GameObject& n = gameObject().scene().CreateObject("new");
      n.Add<Probe>("new");
      gameObject().Destroy();
    }
    bool done = false;
  };
  scene().CreateObject("s").Add<Spawner>();
  Probe& other = scene().CreateObject("other").Add<Probe>("other");
  Frame();
  Frame();
  // This component comes after the spawner, so a list disturbed in the middle of the pass would
  // make it miss an update or get one twice. Two frames must give exactly two.
  EXPECT_EQ(other.updates, 2);
  EXPECT_NE(scene().Find("new"), nullptr);
  EXPECT_EQ(scene().Find("s"), nullptr);
}

TEST_F(SceneTest, FindSeesOnlyActiveObjectsAndFindChildByName) {
  GameObject& root = scene().CreateObject("root");
  GameObject& turret = scene().CreateObject("PlayerTurret", &root);
  scene().CreateObject("MuzzleFlash", &turret);
  EXPECT_EQ(root.FindChild("PlayerTurret"), &turret);
  EXPECT_NE(root.FindInChildren("MuzzleFlash"), nullptr);
  // FindChild looks at direct children alone, while FindInChildren also reaches the grandchild.
  EXPECT_EQ(root.FindChild("MuzzleFlash"), nullptr);
  turret.SetActive(false);
  EXPECT_EQ(scene().Find("PlayerTurret"), nullptr);
  EXPECT_EQ(scene().FindIncludingInactive("PlayerTurret"), &turret);
}

TEST_F(SceneTest, ReparentKeepsWorldPlacementOrLocal) {
  GameObject& parent = scene().CreateObject("parent");
  parent.SetPosition(Vec2{10, 0});
  parent.SetRotation(90);
  GameObject& o = scene().CreateObject("o");
  o.SetPosition(Vec2{10, 1});
  // Keeps the world placement. From the parent at (10, 0) the object is offset by (0, 1); turned
  // back by the parent's 90 degrees that is a local position of (1, 0).
  o.SetParent(&parent, true);
  EXPECT_NEAR(o.position().x, 10, 1e-5);
  EXPECT_NEAR(o.position().y, 1, 1e-5);
  EXPECT_NEAR(o.localPosition().x, 1, 1e-5);  // parent's local +x points up in the world
  EXPECT_NEAR(o.localPosition().y, 0, 1e-5);
  EXPECT_NEAR(o.rotation(), 0, 1e-5);

  GameObject& p = scene().CreateObject("p");
  p.SetPosition(Vec2{3, 4});
  // Keeps the local placement, so the object moves in the world: (3, 4) turned by 90 degrees is
  // (-4, 3), and adding (10, 0) gives (6, 3).
  p.SetParent(&parent, false);
  EXPECT_NEAR(p.position().x, 10 - 4, 1e-5);
  EXPECT_NEAR(p.position().y, 3, 1e-5);
}

TEST_F(SceneTest, DownAxisFollowsTheHeadingRule) {
  GameObject& o = scene().CreateObject("o");
  // The heading is the turn that points the down axis along a direction. Unturned, down is (0,
  // -1); a turn of 90 degrees makes it (1, 0).
  o.SetRotation(HeadingOf({1, 0}));  // 90: facing right
  EXPECT_NEAR(o.down().x, 1, 1e-5);
  EXPECT_NEAR(o.down().y, 0, 1e-5);
  // The direction (1, 1) lies 45 degrees above +x, which itself has heading 90, so the result is
  // 135. The vector's length plays no part.
  o.SetRotation(HeadingOf({1, 1}));
  EXPECT_NEAR(o.rotation(), 135, 1e-4);
}

// The world placement walked through the hierarchy, without any cache: what the cached
// placement must equal to the bit after any sequence of moves.
struct Walked {
  Vec2 pos;
  float rot;
  Vec2 scale;
};
// Recurses to the root and composes on the way back: the local position is scaled by the parent's
// world scale, then turned by its world rotation, then added to its position. The results are
// compared exactly, so the order of the float operations matters too; an equal formula written in
// another order could differ in the last bit.
Walked Walk(const GameObject& o) {
  const GameObject* p = o.parent();
  // At the top level the local placement is the world placement, which ends the recursion.
  if (!p) return {o.localPosition().xy(), o.localRotation(), o.localScale()};
  Walked w = Walk(*p);
  Vec2 lp = o.localPosition().xy();
  return {w.pos + Vec2{lp.x * w.scale.x, lp.y * w.scale.y}.Rotated(w.rot),
          w.rot + o.localRotation(),
          {w.scale.x * o.localScale().x, w.scale.y * o.localScale().y}};
}

TEST_F(SceneTest, CachedWorldPlacementFollowsEveryMoveOfAnAncestor) {
  // A chain of five, each turned and scaled, and a sibling branch off the middle.
  std::vector<GameObject*> chain;
  GameObject* parent = nullptr;
  for (int i = 0; i < 5; i++) {
    GameObject& o = scene().CreateObject("link", parent);
    // Every link differs in position, turn and scale, and the scales are uneven in x and y. With
    // uniform scales, scaling after turning instead of before would give the same position and go
    // unnoticed.
    o.SetLocalPosition(Vec2{1.5f, 0.25f * float(i)});
    o.SetLocalRotation(17.0f * float(i + 1));
    o.SetLocalScale(Vec2{1.0f + 0.1f * float(i), 0.9f});
    chain.push_back(&o);
    parent = &o;
  }
  // Hangs off the third link, so moves of the first three links must reach it as well as the rest
  // of the chain.
  GameObject& branch = scene().CreateObject("branch", chain[2]);
  branch.SetLocalPosition(Vec2{0, 2});
  GameObject& other = scene().CreateObject("other");
  other.SetPosition(Vec2{-4, 7});
  other.SetRotation(-30);

  // Compares all six objects after each step. Reading every placement here also means that the
  // next move meets placements already worked out, which it must bring up to date. The step's name
  // goes into the failure text.
  auto expectWalked = [&](const char* step) {
    for (GameObject* o : {chain[0], chain[1], chain[2], chain[3], chain[4], &branch}) {
      Walked w = Walk(*o);
      EXPECT_EQ(o->position2(), w.pos) << step;
      EXPECT_EQ(o->rotation(), w.rot) << step;
      EXPECT_EQ(o->lossyScale(), w.scale) << step;
      // Points go the same way as positions: scaled, then turned, then offset.
      Vec2 expected = w.pos + Vec2{0.5f * w.scale.x, -1 * w.scale.y}.Rotated(w.rot);
      EXPECT_EQ(o->TransformPoint(Vec2{0.5f, -1}), expected) << step;
    }
  };
  expectWalked("built");
  // The moves build on each other, so their order is part of the test. The branch first changes
  // parents, then its old parent moves, which it must no longer follow, then its new one, which it
  // must. The third link's turn goes from 51 to 91 degrees and later back to 51, after other moves
  // have happened in between. Expected values come from Walk, so a new move needs no numbers.
  const struct {
    const char* name;
    std::function<void()> move;
  } moves[] = {
      {"root moved",
       [&] {
         chain[0]->SetLocalPosition(Vec2{3, -2});
       }},
      {"middle turned", [&] { chain[2]->Rotate(40); }},
      {"root scaled",
       [&] {
         chain[0]->SetLocalScale(Vec2{2, 0.5f});
       }},
      {"leaf placed in the world",
       [&] {
         chain[4]->SetPosition(Vec2{1, 1});
       }},
      {"middle turned in the world", [&] { chain[1]->SetRotation(200); }},
      {"branch moved under another parent", [&] { branch.SetParent(&other, true); }},
      {"old parent moved after",
       [&] {
         chain[2]->SetLocalPosition(Vec2{-1, -1});
       }},
      {"new parent moved after", [&] { other.SetLocalRotation(75); }},
      {"middle turned back to a turn it had before", [&] { chain[2]->Rotate(-40); }},
      {"root turned to minus zero", [&] { chain[0]->SetLocalRotation(-0.0f); }},
      {"middle of the chain to the top level, keeping local", [&] { chain[3]->SetParent(nullptr, false); }},
      {"the rest moved",
       [&] {
         chain[0]->SetLocalPosition(Vec2{9, 9});
       }},
  };
  for (const auto& m : moves) {
    m.move();
    expectWalked(m.name);
  }
}

TEST_F(SceneTest, UpdatesKeepCreationOrderThroughRemovalsAndComponentsWithoutOnUpdate) {
  // Components without an OnUpdate (OtherReceiver) interleaved with ones that have it;
  // removals from the middle, at the front and of single components in one frame.
  class Order : public Component {
    LF_COMPONENT(Order)
   public:
    explicit Order(std::string n) : name(std::move(n)) {}
    void OnUpdate() override { Note(name); }
    std::string name;
  };
  std::vector<GameObject*> objects;
  for (int i = 0; i < 6; i++) {
    GameObject& o = scene().CreateObject("o");
    // Added before the updating component on every object, so the two kinds alternate all through
    // the scene.
    o.Add<OtherReceiver>();
    o.Add<Order>("u" + std::to_string(i));
    objects.push_back(&o);
  }
  Frame();
  log.clear();
  Frame();
  EXPECT_EQ(log, (Log{"u0", "u1", "u2", "u3", "u4", "u5"}));
  // One removal at the front, one in the middle, and next to that one an object that loses just
  // its updating component.
  objects[0]->Destroy();
  objects[3]->Destroy();
  objects[4]->Remove(*objects[4]->Get<Order>());
  GameObject& late = scene().CreateObject("late");
  // Created after the removals were asked for but before they are carried out, so it must still
  // come last when the list has closed up.
  late.Add<Order>("late");
  Frame();  // removals leave at its end; the late one starts next frame
  log.clear();
  Frame();
  EXPECT_EQ(log, (Log{"u1", "u2", "u5", "late"}));
}

TEST_F(SceneTest, UpdatesFollowSwitchesMadeEarlierInTheSamePhaseAcrossLongRunsOfDisabledOnes) {
  // Each frame's updates are decided one by one as the phase reaches them: a component
  // switched off by an earlier one's OnUpdate misses this frame's, one switched back on
  // gets it. Among them long runs of disabled components (pooled ones that wait), with
  // live ones at every kind of position around them, before and after removals close up
  // the list.
  class Order : public Component {
    LF_COMPONENT(Order)
   public:
    explicit Order(std::string n) : name(std::move(n)) {}
    // Flips the target's state each time it updates, so a toggle left in place would switch it
    // again on the following frame.
    void OnUpdate() override {
      Note(name);
      if (toggle) toggle->SetEnabled(!toggle->enabled());
    }
    std::string name;
    Component* toggle = nullptr;
  };
  std::vector<Order*> all;
  for (int i = 0; i < 150; i++) all.push_back(&scene().CreateObject("o").Add<Order>("u" + std::to_string(i)));
  Frame();  // all start
  // The live ones include the first and the last, neighbours, lone ones, and both sides of 64 and
  // of 128.
  const std::vector<int> live = {0, 7, 8, 9, 17, 31, 32, 39, 63, 64, 65, 127, 128, 149};
  for (int i = 0; i < 150; i++)
    if (std::find(live.begin(), live.end(), i) == live.end()) all[size_t(i)]->SetEnabled(false);
  all[0]->toggle = all[9];     // switched off before its turn: no update this frame
  all[8]->toggle = all[20];    // switched on before its turn: updated this frame
  all[31]->toggle = all[5];    // switched on after its turn: first updated next frame
  all[65]->toggle = all[126];  // on, in the next word's run of disabled ones
  log.clear();
  Frame();
  // u9 is missing because u0 switched it off before its turn. u20 and u126 are present because u8
  // and u65 switched them on before theirs. u5 is missing because u31 enabled it after its turn
  // had passed.
  EXPECT_EQ(log, (Log{"u0", "u7", "u8", "u17", "u20", "u31", "u32", "u39", "u63", "u64", "u65", "u126", "u127", "u128",
                      "u149"}));
  // Without this the next frame would flip the four targets back, and the set of live ones would
  // not be steady.
  for (Order* o : all) o->toggle = nullptr;
  log.clear();
  Frame();
  // The same set as in the frame before, with u5 now in its place between u0 and u7.
  const Log steady = {"u0",  "u5",  "u7",  "u8",  "u17",  "u20",  "u31",  "u32",
                      "u39", "u63", "u64", "u65", "u126", "u127", "u128", "u149"};
  EXPECT_EQ(log, steady);
  // Removals close the list up at the end of the frame; the places move and their flags with them.
  for (int i : {1, 2, 3, 63, 70, 100}) all[size_t(i)]->gameObject().Destroy();
  Frame();
  log.clear();
  Frame();
  Log afterRemoval = steady;
  // Of the six removed just 63 was live, so it alone leaves the expected list. The other five
  // would show themselves only by shifting the flags of the components behind them.
  std::erase(afterRemoval, "u63");
  EXPECT_EQ(log, afterRemoval);
  // Three removed components (1, 2 and 3) stood before this one, so its place is now three lower.
  // Enabling it must set the flag of the new place, not of the old one.
  all[40]->SetEnabled(true);  // a disabled one behind the moved places
  log.clear();
  Frame();
  // With u63 gone, u40 belongs between u39 and u64.
  afterRemoval.insert(std::find(afterRemoval.begin(), afterRemoval.end(), "u64"), "u40");
  EXPECT_EQ(log, afterRemoval);
}

TEST_F(SceneTest, ChildrenRemovedInOneFrameLeaveTheRestInOrder) {
  GameObject& parent = scene().CreateObject("parent");
  std::vector<GameObject*> kids;
  for (int i = 0; i < 8; i++) kids.push_back(&scene().CreateObject("k" + std::to_string(i), &parent));
  // Takes the first, the last and two neighbours in the middle, the positions where closing up a
  // list can skip or swap an entry.
  for (int i : {0, 3, 4, 7}) kids[size_t(i)]->Destroy();
  Frame();
  std::vector<std::string> names;
  for (size_t i = 0; i < parent.childCount(); i++) names.push_back(parent.child(i)->name());
  EXPECT_EQ(names, (Log{"k1", "k2", "k5", "k6"}));
  scene().CreateObject("k8", &parent);
  EXPECT_EQ(parent.childCount(), 5u);
  // A child added afterwards goes to the end, at index 4 behind the four that were left.
  EXPECT_EQ(parent.child(4)->name(), "k8");
}

TEST_F(SceneTest, WarmUpRunsNoHandlerAndLaterCopiesAllocateNothing) {
  // Two templates for two questions: this one would note any handler that ran, while the quiet one
  // is used for counting allocations, since noting would itself allocate.
  Template probe{"probe", [](GameObject& o) {
                   o.Add<Probe>("w");
                   o.scene().CreateObject("child", &o).Add<Probe>("wc");
                 }};
  Template quiet{"quiet", [](GameObject& o) {
                   o.Add<OtherReceiver>();
                   o.scene().CreateObject("child", &o).Add<OtherReceiver>();
                 }};
  size_t before = scene().objectCount();
  scene().WarmUp({{&probe, 20}, {&quiet, 20}});
  EXPECT_TRUE(log.empty());  // no handler ran
  // The copies made for the warm-up leave no trace: the count is as before and not even a search
  // that includes inactive objects finds one.
  EXPECT_EQ(scene().objectCount(), before);
  EXPECT_EQ(scene().FindIncludingInactive("probe"), nullptr);
  scene().WarmUp({{&quiet, 20}});  // already warm: nothing is made again
  Frame();
  // Taken after a full frame, so the work of the warm-up and of that frame is not counted.
  uint64_t allocations = AllocationCount();
  // Exactly as many copies as were warmed up, and all of them stay alive, so none can live off the
  // memory of another.
  for (int i = 0; i < 20; i++) ASSERT_NE(scene().Instantiate(quiet), nullptr);
  EXPECT_EQ(AllocationCount(), allocations);
}

// A component with a buffer made when it wakes, sized by its settings.
class Buffered : public Component {
  LF_COMPONENT(Buffered)
 public:
  size_t room = 40;
  RecycledVector<int> buffer;
  // A warm-up does not run OnCreate, so the buffer is reserved here too, at the same size, for
  // later copies to take over its memory. Both handlers must ask for the same room. Neither can be
  // replaced by the constructor, because a template sets the room after Add.
  void OnWarmUp() override { buffer.reserve(room); }
  void OnCreate() override { buffer.reserve(room); }
};

// Asks for the memory of copies of a template when it wakes, as the game's pools do.
class WarmUpRequest : public Component {
  LF_COMPONENT(WarmUpRequest)
 public:
  // Keeps a bare pointer, so the template must outlive the component.
  WarmUpRequest(const Template* t, int copies) : t_(t), copies_(copies) {}
  void OnCreate() override { gameObject().scene().WarmUp(t_, copies_); }

 private:
  const Template* t_;
  int copies_;
};

TEST_F(SceneTest, WarmUpRequestsOfOneLoadAddUpAndLaterCopiesTakeTheirBuffers) {
  // Two requesters in one scene's build: the memory of both sets of copies must be ready
  // together (they will be in play together), the buffers their components make included.
  Template small{"small", [](GameObject& o) { o.Add<Buffered>(); }};
  // The parent's buffer has room for 100 and the child's keeps the default 40. With 30 copies of
  // each template in play, 60 buffers of 40 and 30 of 100 are needed at once. Serving the second
  // request from the memory of the first would leave just 30 of 40.
  Template parent{"parent", [](GameObject& o) {
                    o.Add<Buffered>().room = 100;
                    o.scene().CreateObject("child", &o).Add<Buffered>();
                  }};
  // The scene list is static and outlasts the test, so it is put back at the end. The build
  // function below also refers to local templates, which must not be reached once the test is
  // over.
  std::vector<SceneDef> saved = Scene::sceneList();
  Scene::SetSceneList({{"Warm", [&](Scene& s) {
                          s.CreateObject("first").Add<WarmUpRequest>(&small, 30);
                          s.CreateObject("second").Add<WarmUpRequest>(&parent, 30);
                        }}});
  ASSERT_TRUE(scene().LoadSceneNow("Warm"));
  EXPECT_EQ(scene().FindIncludingInactive("small"), nullptr);  // nothing of the warm-up stays
  Frame();
  const uint64_t allocations = AllocationCount();
  // Both kinds are made in turn and kept, so the full sum of the two requests is in use by the
  // end.
  for (int i = 0; i < 30; i++) {
    ASSERT_NE(scene().Instantiate(small), nullptr);
    ASSERT_NE(scene().Instantiate(parent), nullptr);
  }
  EXPECT_EQ(AllocationCount(), allocations);
  Scene::SetSceneList(saved);
}

TEST_F(SceneTest, FrameStatsCountSlowFramesButNotSceneLoads) {
  // A frame made slow on purpose: it waits out more than the slow-frame limit.
  class Stall : public Component {
    LF_COMPONENT(Stall)
   public:
    // Waits in a busy loop for one and a half times the limit, then switches its own object off,
    // so each activation gives a single slow frame.
    void OnUpdate() override {
      auto until =
          std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(FrameStats::kSlowFrameMs * 1.5);
      while (std::chrono::steady_clock::now() < until) {
      }
      gameObject().SetActive(false);
    }
  };
  std::vector<SceneDef> saved = Scene::sceneList();
  Scene::SetSceneList({{"A", nullptr}, {"B", nullptr}});
  GameObject& o = scene().CreateObject("stall");
  o.Add<Stall>();
  Frame();  // starts
  Frame();  // stalls
  // The object went inactive after its one stall, so the two frames hold one slow frame between
  // them.
  EXPECT_EQ(engine->Stats().slowFrames, 1u);
  // Active again, the object will stall once more in the frame that also loads the scene.
  o.SetActive(true);
  scene().LoadScene("B");  // the next frame stalls too, but it loads a scene
  Frame();
  FrameStats stats = engine->Stats();
  // The count has not moved although the frame was over the limit; its time appears in
  // loadFrameMaxMs instead.
  EXPECT_EQ(stats.slowFrames, 1u);
  EXPECT_GT(stats.loadFrameMaxMs, FrameStats::kSlowFrameMs);
  EXPECT_GE(stats.p999Ms, stats.p99Ms);
  Scene::SetSceneList(saved);
}

TEST_F(SceneTest, WatchedFramesKeepTheirSlowestAndStopAtTheirCountOrAtASceneLoad) {
  // Waits out `ms` in its next update.
  class Stall : public Component {
    LF_COMPONENT(Stall)
   public:
    double ms = 0;
    // The wait is used up as it is read, so setting ms slows down one update and not those after
    // it.
    void OnUpdate() override {
      auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
      ms = 0;
      while (std::chrono::steady_clock::now() < until) {
      }
    }
  };
  std::vector<SceneDef> saved = Scene::sceneList();
  Scene::SetSceneList({{"A", nullptr}, {"B", nullptr}});
  Stall& stall = scene().CreateObject("stall").Add<Stall>();
  Frame();  // starts
  double worst = 0;
  // Keeps the slowest of the next two frames in the variable passed by address, which therefore
  // has to live as long as the watch.
  engine->WatchFrames(2, &worst);
  Frame();  // counted
  stall.ms = 5;
  Frame();  // counted
  stall.ms = 60;
  Frame();  // past the watch
  // At least 5 shows that the second frame counted, and less than 60 that the third did not.
  EXPECT_GE(worst, 5.0);
  EXPECT_LT(worst, 60.0) << "a frame after the watched ones counted";

  // A scene load ends the watch, and its frame does not count.
  double watched = 0;
  // Asks for two frames, but the load comes in the first, so the watch has to end with its count
  // not used up.
  engine->WatchFrames(2, &watched);
  stall.ms = 60;
  scene().LoadScene("B");
  Frame();  // waits, then loads B
  // The load removed the earlier component, so a new one makes the wait. Were the watch still
  // running, this frame would put 60 into it.
  scene().CreateObject("later").Add<Stall>().ms = 60;
  Frame();  // starts it and waits
  EXPECT_LT(watched, 60.0) << "the load's frame, or one after it, counted";
  Scene::SetSceneList(saved);
}

// ---- Messages ----------------------------------------------------------------------

TEST_F(SceneTest, MessageReachesEveryReceiverInComponentOrder) {
  GameObject& o = scene().CreateObject("o");
  o.Add<Probe>("first");
  o.Add<OtherReceiver>();
  // A second component of the same type: both must be reached, with the other type in its place
  // between them.
  o.Add<Probe>("second");
  log.clear();
  EXPECT_TRUE(Send(&o, "Ping"));
  EXPECT_EQ(log, (Log{"first.ping", "other.ping", "second.ping"}));
}

TEST_F(SceneTest, MessageArgumentsAndIntegerToFloat) {
  GameObject& o = scene().CreateObject("o");
  Probe& p = o.Add<Probe>();
  log.clear();
  Send(&o, "TakeDamage", int32_t(9999));
  Send(&o, "SetSpeed", int32_t(7));  // an integer reaches a float handler as that value
  Send(&o, "Flag", true);
  // Just the damage handler notes; the other two store what they got, which is checked next.
  EXPECT_EQ(log, (Log{"p.damage9999"}));
  EXPECT_EQ(p.speed, 7.0f);
  EXPECT_TRUE(p.flag);
}

TEST_F(SceneTest, RequiredReceiverMissingLogsAndTraces) {
  struct Capture {
    std::string lines;
  } capture;
  // The listener is a plain function with a context pointer, so the lambda captures nothing and
  // finds its target through the first argument. The line comes with a length, which append uses.
  Trace::SetListener([](void* c, const char* line, size_t n) { static_cast<Capture*>(c)->lines.append(line, n); },
                     &capture);
  GameObject& o = scene().CreateObject("Turret");
  o.Add<OtherReceiver>();
  EXPECT_FALSE(Send(&o, "StartShooting", {}, Receiver::Required));
  EXPECT_FALSE(Send(&o, "StartShooting", {}, Receiver::NotRequired));
  // Removed before capture goes out of scope, as the listener holds its address.
  Trace::SetListener(nullptr, nullptr);
  EXPECT_NE(capture.lines.find("\"event\":\"missing_receiver\",\"object\":\"Turret\",\"message\":\"StartShooting\""),
            std::string::npos);
  // Searches again from just past the first match. Finding nothing means that the send which did
  // not require a receiver left no trace.
  EXPECT_EQ(capture.lines.find("missing_receiver", capture.lines.find("missing_receiver") + 1), std::string::npos);
}

// A message's description holds every send of it: described as required, a send that
// reaches nobody is traced each time and logged once for the message; an argument of
// another kind than the message carries is logged once (an integer may stand for a float).
TEST_F(SceneTest, AMessagesDescriptionHoldsEverySendOfIt) {
  struct Capture {
    size_t missing = 0;
  } capture;
  Trace::SetListener(
      [](void* c, const char* line, size_t n) {
        if (std::string_view(line, n).find("\"missing_receiver\"") != std::string_view::npos)
          static_cast<Capture*>(c)->missing++;
      },
      &capture);
  GameObject& o = scene().CreateObject("Turret");
  o.Add<OtherReceiver>();
  constexpr MessageId kWake("WakeUpDescribed", Receiver::Required, 0);
  // The tests compare differences from this count, as errors logged earlier are already in it.
  const int errorsBefore = LoggedErrorCount();
  // Three sends give three traces but one logged error.
  for (int i = 0; i < 3; i++) EXPECT_FALSE(Send(&o, kWake));
  EXPECT_EQ(capture.missing, 3u);
  EXPECT_EQ(LoggedErrorCount() - errorsBefore, 1);

  constexpr MessageId kSpeed("SetSpeed", Receiver::NotRequired, 2);  // carries a float
  Send(&o, kSpeed, 1.5f);
  // An integer may stand for the float, so neither this send nor the one before it adds an error.
  Send(&o, kSpeed, int32_t(2));
  EXPECT_EQ(LoggedErrorCount() - errorsBefore, 1);
  // A bool is the wrong kind for this message. Two such sends raise the difference from 1 to 2,
  // not to 3.
  Send(&o, kSpeed, true);
  Send(&o, kSpeed, true);
  EXPECT_EQ(LoggedErrorCount() - errorsBefore, 2);
  Trace::SetListener(nullptr, nullptr);
}

TEST_F(SceneTest, MessagesSkipInactiveAndMarkedObjects) {
  GameObject& o = scene().CreateObject("o");
  o.Add<Probe>();
  o.SetActive(false);
  // Cleared because switching the object off has itself been noted.
  log.clear();
  EXPECT_FALSE(Send(&o, "Ping"));
  o.SetActive(true);
  o.Destroy();
  log.clear();
  // The object is marked but still there until the frame ends, so the message has to be refused by
  // the mark. A handler that ran would have noted p.damage1.
  EXPECT_FALSE(Send(&o, "TakeDamage", 1));  // a turret hit twice in the frame it dies pays once
  EXPECT_TRUE(log.empty());
}

// ---- Routines ------------------------------------------------------------------------

class Runner : public Component {
  LF_COMPONENT(Runner)
 public:
  static void RegisterMessages(MessageTable<Runner>& m) { m.On("Later", &Runner::Later); }
  // Takes one step per frame and ends n frames after it began: Frames(2) started in frame 0 notes
  // step0@0, step1@1 and done@2.
  Routine Frames(int n) {
    for (int i = 0; i < n; i++) {
      Note("step" + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
      co_await NextFrame();
    }
    Note("done@" + std::to_string(Time::frameCount()));
  }
  Routine Seconds(float s) {
    Note("wait");
    co_await WaitSeconds(s);
    Note("woke@" + std::to_string(Time::frameCount()));
  }
  // Reads the flag through the pointer each time the condition is checked, so the flag must
  // outlive the routine.
  Routine Until(bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    Note("until@" + std::to_string(Time::frameCount()));
  }
  void Later() { Note("later@" + std::to_string(Time::frameCount())); }
};

TEST_F(SceneTest, RoutineFirstStepRunsInsideStartAndFrameWaitsResumeNextFrame) {
  Runner& r = scene().CreateObject("r").Add<Runner>();
  r.StartRoutine("Frames", r.Frames(2));
  EXPECT_EQ(log, (Log{"step0@0"}));
  Frame();  // frame 1
  Frame();  // frame 2
  EXPECT_EQ(log, (Log{"step0@0", "step1@1", "done@2"}));
  EXPECT_FALSE(r.IsRoutineRunning("Frames"));
}

TEST_F(SceneTest, SecondsWaitUsesGameTimeAndStandsStillAtTimeScaleZero) {
  Runner& r = scene().CreateObject("r").Add<Runner>();
  r.StartRoutine("Seconds", r.Seconds(0.5f));
  Time::SetTimeScale(0);
  for (int i = 0; i < 100; i++) Frame();
  EXPECT_EQ(log, (Log{"wait"}));
  Time::SetTimeScale(1);
  // 29 frames of 1/60 are about 0.483 seconds, still short of 0.5. The hundred frames at scale
  // zero must have added nothing.
  for (int i = 0; i < 29; i++) Frame();
  EXPECT_EQ(log, (Log{"wait"}));
  Frame();  // 30 frames of 1/60: game time reaches 0.5
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(SceneTest, StopByNameStopsEveryRoutineOfThatName) {
  Runner& r = scene().CreateObject("r").Add<Runner>();
  r.StartRoutine("Frames", r.Frames(5));
  r.StartRoutine("Frames", r.Frames(5));
  // The same function under another name, which shows that routines are stopped by the name given
  // at the start and not by what they run.
  r.StartRoutine("Other", r.Frames(5));
  r.StopRoutine("Frames");
  EXPECT_FALSE(r.IsRoutineRunning("Frames"));
  EXPECT_TRUE(r.IsRoutineRunning("Other"));
}

// Each component's routines are found among everyone's through stops, removals, the
// list closing up at the end of frames and routines started later.
TEST_F(SceneTest, EachComponentFindsItsOwnRoutinesAmongEveryones) {
  std::vector<Runner*> runners;
  for (int i = 0; i < 30; i++) {
    Runner& r = scene().CreateObject("r" + std::to_string(i)).Add<Runner>();
    // Both routines are far too long to end by themselves here, so one that is missing was
    // stopped.
    r.StartRoutine("Frames", r.Frames(1000));
    r.StartRoutine("Other", r.Seconds(100));
    runners.push_back(&r);
  }
  Frame();
  // Splits the runners into thirds: those with remainder 0 lose one routine, those with 1 are
  // destroyed, and those with 2 keep both and get a third one later.
  for (int i = 0; i < 30; i++) {
    if (i % 3 == 0) runners[size_t(i)]->StopRoutine("Frames");
    if (i % 3 == 1) runners[size_t(i)]->gameObject().Destroy();
  }
  Frame();
  for (int i = 2; i < 30; i += 3) runners[size_t(i)]->StartRoutine("Late", runners[size_t(i)]->Seconds(100));
  Frame();
  for (int i = 0; i < 30; i++) {
    // The destroyed runners are gone, so their pointers must not be followed.
    if (i % 3 == 1) continue;
    const Runner& r = *runners[size_t(i)];
    EXPECT_EQ(r.IsRoutineRunning("Frames"), i % 3 == 2) << i;
    EXPECT_TRUE(r.IsRoutineRunning("Other")) << i;
    EXPECT_EQ(r.IsRoutineRunning("Late"), i % 3 == 2) << i;
  }
  // Runner 5 had all three routines and loses all of them; runners 8 and 2, from the same third,
  // keep theirs.
  runners[5]->gameObject().SetActive(false);
  Frame();
  EXPECT_FALSE(runners[5]->IsRoutineRunning("Frames"));
  EXPECT_FALSE(runners[5]->IsRoutineRunning("Other"));
  EXPECT_FALSE(runners[5]->IsRoutineRunning("Late"));
  EXPECT_TRUE(runners[8]->IsRoutineRunning("Late"));
  EXPECT_TRUE(runners[2]->IsRoutineRunning("Frames"));
}

TEST_F(SceneTest, DeactivationStopsRoutinesAndReenablingDoesNotResumeThem) {
  GameObject& o = scene().CreateObject("r");
  Runner& r = o.Add<Runner>();
  r.StartRoutine("Frames", r.Frames(5));
  // Switching the object off ends the routine for good, so step1 does not appear after the object
  // is back on.
  o.SetActive(false);
  o.SetActive(true);
  Frame();
  Frame();
  EXPECT_EQ(log, (Log{"step0@0"}));
  // A disabled component's routines go on.
  r.StartRoutine("Frames", r.Frames(2));
  // Disables the component and not its object, which is the difference from the case above. The
  // routine began in frame 2, so its second step falls in frame 3.
  r.SetEnabled(false);
  Frame();
  EXPECT_EQ(log.back(), "step1@3");
}

TEST_F(SceneTest, WaitUntilAndScheduledCalls) {
  Runner& r = scene().CreateObject("r").Add<Runner>();
  bool flag = false;
  r.StartRoutine("Until", r.Until(&flag));
  // Two and a half frames lie clearly between the second and the third, so rounding in the summed
  // time can't shift the call to another frame.
  r.Invoke("Later", 2.5f / 60.0f);
  Frame();
  Frame();
  EXPECT_TRUE(log.empty());
  // Set after the second frame, so the routine's condition and the scheduled call both come due in
  // the third and their order shows.
  flag = true;
  Frame();
  EXPECT_EQ(log, (Log{"later@3", "until@3"}));  // scheduled calls run before routines
}

TEST_F(SceneTest, RoutineStartedDuringTheRoutinePhaseFirstResumesNextFrame) {
  class Chain : public Component {
    LF_COMPONENT(Chain)
   public:
    // Resumes in frame 1 and starts Inner from there. Inner's first step runs at once, giving
    // inner0@1. Its wait of zero seconds is already over, but it must not resume in the same pass,
    // so inner1 comes in frame 2.
    Routine Outer() {
      co_await NextFrame();
      StartRoutine("Inner", Inner());
    }
    Routine Inner() {
      Note("inner0@" + std::to_string(Time::frameCount()));
      co_await WaitSeconds(0);
      Note("inner1@" + std::to_string(Time::frameCount()));
    }
  };
  Chain& c = scene().CreateObject("c").Add<Chain>();
  c.StartRoutine("Outer", c.Outer());
  Frame();
  Frame();
  EXPECT_EQ(log, (Log{"inner0@1", "inner1@2"}));
}

class Flasher : public Component {
  LF_COMPONENT(Flasher)
 public:
  Routine Flash() {
    // t takes the values 0, 0.25, 0.5 and 0.75, so the flash lasts four frames.
    for (float t = 0; t < 1; t += 0.25f) co_await NextFrame();
    flashes++;
  }
  int flashes = 0;
};

TEST_F(SceneTest, StartingARoutineInSteadyPlayAllocatesNothing) {
  Flasher& f = scene().CreateObject("f").Add<Flasher>();
  // Three at once, more than the single one that runs later, so the pools have room to spare.
  for (int i = 0; i < 3; i++) f.StartRoutine("Flash", f.Flash());  // the pools grow here
  // Six frames are more than the four a flash lasts, so all three have ended and given back their
  // memory before the count is taken.
  for (int i = 0; i < 6; i++) Frame();
  uint64_t before = AllocationCount();
  for (int round = 0; round < 10; round++) {
    // Each round stops the flash after one frame, well before its end. In the first round there is
    // nothing left to stop.
    f.StopRoutine("Flash");
    f.StartRoutine("Flash", f.Flash());  // a flash restarted by every hit
    Frame();
  }
  EXPECT_EQ(AllocationCount() - before, 0u);
}

// ---- Time ------------------------------------------------------------------------------

TEST_F(SceneTest, TimeScaleChangeTakesEffectFromTheNextFrame) {
  Frame();
  float before = Time::time();
  // Changes nothing in the current time. From the next frame game time stands still and its delta
  // is 0, while the unscaled delta goes on.
  Time::SetTimeScale(0);
  EXPECT_EQ(Time::time(), before);
  Frame();
  EXPECT_EQ(Time::time(), before);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
}

TEST_F(SceneTest, SceneLoadKeepsSurvivorsAndHappensAtTheEndOfTheFrame) {
  Scene::SetSceneList({{"Menu", [](Scene& s) { s.CreateObject("menuThing"); }},
                       {"Main", [](Scene& s) { s.CreateObject("mainThing"); }}});
  scene().LoadSceneNow("Menu");
  GameObject& keeper = scene().CreateObject("keeper");
  // Marks the object to be carried over the load that removes menuThing.
  keeper.DontDestroyOnLoad();
  scene().LoadScene("Main");
  // LoadScene only asks for the load; the old scene's objects stay findable until the frame ends.
  EXPECT_NE(scene().Find("menuThing"), nullptr);
  Frame();
  EXPECT_EQ(scene().Find("menuThing"), nullptr);
  EXPECT_NE(scene().Find("mainThing"), nullptr);
  EXPECT_NE(scene().Find("keeper"), nullptr);
  EXPECT_EQ(scene().activeSceneIndex(), 1);
  EXPECT_TRUE(scene().LoadScene(0));
  // The list has two scenes, so index 5 is refused with false, while index 0 is accepted. No frame
  // follows, so that last request is not carried out here.
  EXPECT_FALSE(scene().LoadScene(5));
  Scene::SetSceneList({});
}

}  // namespace
}  // namespace lf
