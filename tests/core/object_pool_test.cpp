// The object pool's reuse order, what counts as free, and copies removed behind its back.
#include "core/object_pool.h"

#include "support/game_fixture.h"

namespace lf::testing {
namespace {

class ObjectPoolTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    shot = Define("PoolTestShot", [](GameObject& o) { o.SetLocalPosition(Vec2(1, 2)); });
    other = Define("PoolTestOther");
  }
  const Template* shot = nullptr;
  const Template* other = nullptr;
};

TEST_F(ObjectPoolTest, HandsOutTheOldestFreeCopyAndMakesNewOnesOnlyWhenNoneIsFree) {
  ObjectPool& pool = MakeObjectPool({other, shot});
  EXPECT_EQ(ObjectPool::current, &pool);

  GameObject* a = pool.Instantiate("PoolTestShot");
  GameObject* b = pool.Instantiate("PoolTestShot");
  GameObject* c = pool.Instantiate("PoolTestShot");
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "PoolTestShot");   // the name is the pool key, nothing appended
  EXPECT_EQ(a->position2(), Vec2(1, 2));  // placed as the template places it
  EXPECT_EQ(pool.pooledObjects[1].size(), 3u);
  EXPECT_TRUE(pool.pooledObjects[0].empty());

  // The newer free copy loses to the older one; state of the last use stays.
  c->SetActive(false);
  a->SetPosition(Vec2(7, 7));
  a->SetActive(false);
  EXPECT_EQ(pool.Instantiate("PoolTestShot"), a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->position2(), Vec2(7, 7));
  EXPECT_EQ(pool.Instantiate("PoolTestShot"), c);
  EXPECT_EQ(pool.pooledObjects[1].size(), 3u);
  EXPECT_EQ(pool.CopyCount("PoolTestShot"), 3u);
}

TEST_F(ObjectPoolTest, ACopyUnderADisabledParentIsFreeAndComesBackStillUnderIt) {
  ObjectPool& pool = MakeObjectPool({shot});
  GameObject* a = pool.Instantiate("PoolTestShot");
  GameObject& swarm = scene().CreateObject("Swarm");
  a->SetParent(&swarm);
  swarm.SetActive(false);
  EXPECT_TRUE(a->activeSelf());

  EXPECT_EQ(pool.Instantiate("PoolTestShot"), a);
  EXPECT_EQ(a->parent(), &swarm);  // the caller re-parents it
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_EQ(pool.pooledObjects[0].size(), 1u);
}

TEST_F(ObjectPoolTest, UnknownNamesAndEmptyPoolsGiveNullAndChangeNothing) {
  ObjectPool& empty = MakeObjectPool({});
  EXPECT_EQ(empty.Instantiate("PoolTestShot"), nullptr);
  ObjectPool& pool = MakeObjectPool({shot});
  size_t before = scene().objectCount();
  EXPECT_EQ(pool.Instantiate("poolTestShot"), nullptr);  // whole, case-sensitive names
  EXPECT_EQ(pool.InstantiateWithoutActivating("Nothing"), nullptr);
  EXPECT_EQ(scene().objectCount(), before);
  EXPECT_TRUE(pool.pooledObjects[0].empty());
}

TEST_F(ObjectPoolTest, OnlyTheFirstOfTwoTemplatesOfOneNameIsUsed) {
  const Template* twin = Define("PoolTestShot");
  ObjectPool& pool = MakeObjectPool({shot, twin});
  pool.Instantiate("PoolTestShot");
  pool.Instantiate("PoolTestShot");
  EXPECT_EQ(pool.pooledObjects[0].size(), 2u);
  EXPECT_TRUE(pool.pooledObjects[1].empty());
}

TEST_F(ObjectPoolTest, WithoutActivatingAFreeCopyStaysDisabledUntilSomebodyEnablesIt) {
  ObjectPool& pool = MakeObjectPool({shot});
  GameObject* fresh = pool.InstantiateWithoutActivating("PoolTestShot");
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->activeSelf());  // a new copy is as enabled as its template
  fresh->SetActive(false);

  EXPECT_EQ(pool.InstantiateWithoutActivating("PoolTestShot"), fresh);
  EXPECT_FALSE(fresh->activeSelf());
  EXPECT_EQ(pool.Instantiate("PoolTestShot"), fresh);
  EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(ObjectPoolTest, CopiesRemovedFromTheSceneAreSkippedAndDropped) {
  ObjectPool& pool = MakeObjectPool({shot});
  GameObject* a = pool.Instantiate("PoolTestShot");
  GameObject* b = pool.Instantiate("PoolTestShot");
  GameObject* c = pool.Instantiate("PoolTestShot");
  a->SetActive(false);
  a->Destroy();  // a released turret that removes itself for good
  b->SetActive(false);

  // Marked for removal but still there this frame: never handed out.
  EXPECT_EQ(pool.Instantiate("PoolTestShot"), b);
  ASSERT_EQ(pool.pooledObjects[0].size(), 2u);
  c->SetActive(false);
  Frame();
  c->Destroy();
  Frame();  // c has left the scene now
  GameObject* d = pool.Instantiate("PoolTestShot");
  EXPECT_NE(d, nullptr);
  EXPECT_NE(d, b);
  ASSERT_EQ(pool.pooledObjects[0].size(), 2u);
  EXPECT_EQ(pool.pooledObjects[0][0], b->handle());
  EXPECT_EQ(pool.pooledObjects[0][1], d->handle());
}

TEST_F(ObjectPoolTest, AFullPoolHandsOutNothingUntilACopyIsFreeAgain) {
  ObjectPool& pool = MakeObjectPool({other, shot});
  pool.maxCopies = {0, 2};  // 0: the pool's default
  pool.defaultMaxCopies = 3;
  EXPECT_EQ(pool.CopyLimit("PoolTestShot"), 2u);
  EXPECT_EQ(pool.CopyLimit("PoolTestOther"), 3u);
  EXPECT_EQ(pool.CopyLimit("Nothing"), 0u);

  GameObject* a = pool.Instantiate("PoolTestShot");
  GameObject* b = pool.InstantiateWithoutActivating("PoolTestShot");
  ASSERT_TRUE(a && b);
  size_t before = scene().objectCount();
  EXPECT_EQ(pool.Instantiate("PoolTestShot"), nullptr);
  EXPECT_EQ(pool.InstantiateWithoutActivating("PoolTestShot"), nullptr);
  EXPECT_EQ(scene().objectCount(), before);
  a->SetActive(false);
  EXPECT_EQ(pool.Instantiate("PoolTestShot"), a);

  // A copy removed for good frees its place for a new one.
  b->Destroy();
  Frame();
  EXPECT_NE(pool.Instantiate("PoolTestShot"), nullptr);
  EXPECT_EQ(pool.CopyCount("PoolTestShot"), 2u);

  // The default applies to templates without an entry of their own.
  for (int i = 0; i < 3; i++) EXPECT_NE(pool.Instantiate("PoolTestOther"), nullptr);
  EXPECT_EQ(pool.Instantiate("PoolTestOther"), nullptr);
}

}  // namespace
}  // namespace lf::testing
