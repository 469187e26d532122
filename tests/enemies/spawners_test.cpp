// Spawners: the wave spawner's pacing (a wave at once when enabled late, then one every
// interval), what each released object hears and where, and the one-time spawner's copy.
#include "enemies/spawners.h"

#include "arena/layer_file.h"
#include "enemies/turrets.h"
#include "enemies_fixture.h"

namespace lf::testing {
namespace {

/// Remembers where its object stood each time it heard "Go".
class GoListener : public Component {
  LF_COMPONENT(GoListener)

 public:
  // Binds the "Go" message to the method below, so a critter counts what the spawner sends it with
  // no spawner code knowing this type.
  static void RegisterMessages(MessageTable<GoListener>& m) { m.On("Go", &GoListener::Go); }
  void Go() {
    heard++;
    // Read while the message is being handled: a spawner that sent "Go" first and placed the
    // object afterwards would leave the old place here.
    at = gameObject().position2();
  }
  // Not reset between lives, so a pooled copy released twice shows 2.
  int heard = 0;
  Vec2 at;
};

class SpawnerTest : public EnemiesFixture {
 protected:
  // The base fixture has already run the pool's OnCreate without the critter, so it has to run
  // again once the critter is in the list; otherwise a wave would find no pool for that name.
  void SetUp() override {
    EnemiesFixture::SetUp();
    critter = Define("SpawnerTestCritter", [](GameObject& o) { o.Add<GoListener>(); });
    pool->objectPrefabs.push_back(critter);
    pool->OnCreate();
  }
  const Template* Define(const std::string& name, std::function<void(GameObject&)> build) {
    return &Templates::Register(name, std::move(build));
  }
  /// A spawner item as the layers place it, built inactive like a staged layer's items.
  GameObject& Spawner(const char* templateName, Vec2 corner) {
    GameObject& holder = scene().CreateObject("Layer");
    // Switched off before the spawner is built under it, so the spawner's first frame waits until
    // a test activates the layer. That leaves time to set its fields and to let the clock run.
    holder.SetActive(false);
    GameObject* s = scene().Instantiate(templateName, &holder);
    s->SetPosition(corner);
    layer = &holder;
    return *s;
  }
  // Counts active top-level copies. Those returned to the pool are inactive and drop out, and so
  // would a copy left as a child of the layer.
  std::vector<GameObject*> Critters() {
    std::vector<GameObject*> out;
    for (GameObject* o : scene().Roots())
      if (o->name() == critter->name && o->activeInHierarchy()) out.push_back(o);
    return out;
  }

  const Template* critter = nullptr;
  GameObject* layer = nullptr;
};

TEST_F(SpawnerTest, EnabledLateItReleasesAWaveAtOnceThenOneEveryInterval) {
  GameObject& s = Spawner("Spawner", Vec2(4, -2));
  SpawnerController* c = s.Get<SpawnerController>();
  c->objectToSpawn = critter;
  c->timeBetweenWaves = 4;
  c->amountToSpawnPerWave = 3;
  while (Time::time() < 100) Frame();
  // At 100 s the 4 s interval has long passed, so a wave is already due when the spawner gets its
  // first frame.
  layer->SetActive(true);
  const float enabled = Time::time();
  Frame();  // its first frame
  EXPECT_EQ(Critters().size(), 3u);
  EXPECT_EQ(Sounds("SpawnLarge"), 1u);
  // The items are placed by their corner and release from the middle of a cell, half a unit right
  // and up: (4, -2) gives (4.5, -1.5).
  const Vec2 point = s.FindChild("SpawnPoint")->position2();
  EXPECT_EQ(point, Vec2(4.5f, -1.5f));
  for (GameObject* o : Critters()) {
    EXPECT_EQ(o->position2(), point);
    EXPECT_EQ(o->Get<GoListener>()->heard, 1);
    EXPECT_EQ(o->Get<GoListener>()->at, point) << "placed before it hears Go";
  }
  EXPECT_EQ(c->lastSpawn.Get(), Critters().back());
  const float first = c->timeOfLastWave;
  // The next interval counts from the release itself. Had it counted on from zero, the waves
  // missed during the first 100 s would come out one after another.
  EXPECT_GE(first, enabled);

  while (Critters().size() == 3 && Time::time() < 120) Frame();
  EXPECT_EQ(Critters().size(), 6u);
  // The wave needs more than the full interval to have passed, so it comes in the first frame
  // beyond it; the upper bound leaves one frame plus half a frame for rounding.
  EXPECT_GT(Time::time(), first + 4);
  EXPECT_LE(Time::time(), first + 4 + dt * 1.5f);
  EXPECT_EQ(Sounds("SpawnLarge"), 2u);
}

TEST_F(SpawnerTest, EnabledAgainAfterALongPauseItReleasesAtOnceAndAPooledCopyHearsGoAgain) {
  GameObject& s = Spawner("Spawner", Vec2(0, 0));
  SpawnerController* c = s.Get<SpawnerController>();
  c->objectToSpawn = critter;
  c->timeBetweenWaves = 2;
  c->amountToSpawnPerWave = 1;
  layer->SetActive(true);
  // With an interval of 2 the first wave comes just after 2 s and the next would come just after 4
  // s, so 2.5 s holds exactly one.
  RunSeconds(2.5f);
  ASSERT_EQ(Critters().size(), 1u);
  GameObject* first = Critters()[0];
  first->SetActive(false);  // killed: back in the pool
  layer->SetActive(false);
  // The clock runs on while the spawner is off: its last wave was at about 2 s and it is now about
  // 7.5 s, so a wave is overdue on return.
  RunSeconds(5);
  layer->SetActive(true);
  Frame();
  ASSERT_EQ(Critters().size(), 1u);
  EXPECT_EQ(Critters()[0], first);
  EXPECT_EQ(first->Get<GoListener>()->heard, 2);
}

TEST_F(SpawnerTest, AWaveOfNothingStillSoundsAndAnUnknownNameReleasesNothing) {
  GameObject& s = Spawner("Spawner", Vec2(0, 0));
  SpawnerController* c = s.Get<SpawnerController>();
  c->objectToSpawn = critter;
  c->timeBetweenWaves = 1;
  c->amountToSpawnPerWave = 0;
  layer->SetActive(true);
  RunSeconds(1.5f);  // the first wave comes once the game time passes 1
  EXPECT_EQ(Sounds("SpawnLarge"), 1u);
  EXPECT_TRUE(Critters().empty());
  const Template* stray = Define("SpawnerTestNotPooled", [](GameObject&) {});
  c->objectToSpawn = stray;
  c->amountToSpawnPerWave = 2;
  // Takes the clock from 1.5 s to about 3 s, across the wave due just after 2 s, which asks the
  // pool for a name it does not hold.
  RunSeconds(1.5f);
  EXPECT_TRUE(Critters().empty());
  // Looks among inactive objects too, so a copy made but never activated would also be found.
  EXPECT_EQ(scene().FindIncludingInactive("SpawnerTestNotPooled"), nullptr);
}

TEST_F(SpawnerTest, TheOneTimeSpawnerMakesOneFreshTopLevelCopyOnceInItsLife) {
  // A free copy a pooled release would pick up. The checks below that the new copy is a different
  // object, and that this one stays inactive, show the one-time spawner goes round the pool.
  GameObject* pooled = pool->Instantiate(critter->name);  // the pool holds one, free
  pooled->SetActive(false);
  GameObject& s = Spawner("OneTimeSpawner", Vec2(-6, 3));
  OneTimeSpawner* o = s.Get<OneTimeSpawner>();
  o->objectToSpawn = critter;
  layer->SetActive(true);
  Frame();
  const std::vector<GameObject*> made = Critters();
  ASSERT_EQ(made.size(), 1u);
  GameObject* copy = made[0];
  EXPECT_NE(copy, pooled);
  EXPECT_FALSE(pooled->activeSelf());
  // Being top-level, the copy outlives its layer: switching the layer off below does not hide it
  // from the final count.
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(o->lastSpawn.Get(), copy);
  EXPECT_EQ(copy->position2(), Vec2(-5.5f, 3.5f));
  EXPECT_EQ(copy->Get<GoListener>()->at, Vec2(-5.5f, 3.5f));
  EXPECT_EQ(Sounds("SpawnLarge"), 1u);
  layer->SetActive(false);
  RunSeconds(1);
  layer->SetActive(true);
  RunSeconds(1);
  EXPECT_EQ(Critters().size(), 1u);
  EXPECT_EQ(Sounds("SpawnLarge"), 1u);
}

// A layer file's items list sets what each spawner releases, how often and how many.
TEST_F(SpawnerTest, TheLayerFileSetsTemplateIntervalAndCount) {
  std::string text = "name: Waves\ngrid:\n";
  for (int row = 0; row < kLayerGridSize; row++) {
    std::string r(kLayerGridSize, '.');
    // Puts the symbols 1, 2 and 3 in the first three cells of the top row; each refers to the line
    // of that number in the items list.
    if (row == 0) r.replace(0, 3, "123");
    text += r + "\n";
  }
  text +=
      "items:\n1: Spawner template=DoomGuy interval=7.5 count=2\n2: OneTimeSpawner template=SmallExplosion\n"
      "3: FlameSpinner speed=-12\n";
  LayerTemplate layer;
  std::string error;
  ASSERT_TRUE(ParseLayerFile(text, "layers/waves.txt", layer, error)) << error;
  FinishLayerTemplate(layer);
  ASSERT_EQ(layer.items.size(), 3u);
  GameObject& holder = scene().CreateObject("Layer");
  // The holder stays inactive and no frame runs, so the values checked are those the recipes set,
  // not ones changed by a first update.
  holder.SetActive(false);
  GameObject* wave = scene().Instantiate(layer.items[0].recipe, &holder);
  GameObject* once = scene().Instantiate(layer.items[1].recipe, &holder);
  GameObject* spinner = scene().Instantiate(layer.items[2].recipe, &holder);
  const SpawnerController* w = wave->Get<SpawnerController>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectToSpawn, Templates::Find("DoomGuy"));
  EXPECT_EQ(w->timeBetweenWaves, 7.5f);
  EXPECT_EQ(w->amountToSpawnPerWave, 2);
  ASSERT_NE(once->Get<OneTimeSpawner>(), nullptr);
  // Without this check a missing template would make both sides of the next comparison null, and
  // it would pass.
  ASSERT_NE(Templates::Find("SmallExplosion"), nullptr);
  EXPECT_EQ(once->Get<OneTimeSpawner>()->objectToSpawn, Templates::Find("SmallExplosion"));
  EXPECT_EQ(spinner->GetInChildren<FlameSpinnerController>()->rotationSpeed, -12.0f);
}

}  // namespace
}  // namespace lf::testing
