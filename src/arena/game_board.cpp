#include "arena/game_board.h"

#include <cmath>
#include <cstring>

#include "arena/layer_controller.h"
#include "arena/level_text_controller.h"
#include "core/camera_shake.h"
#include "core/launch_options.h"
#include "core/messages.h"
#include "core/object_pool.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

GameBoard* GameBoard::current = nullptr;

namespace {

// The names of the layers in the order they became active in this game: a board starts
// it again. Fixed-size entries in room made once, so recording one never allocates; past
// the room (over twelve hours of one game) the count goes on and the names stop.
struct ActivatedName {
  char text[32];
};
constexpr size_t kHistoryRoom = 1024;
struct ActivationHistory {
  std::vector<ActivatedName> names;
  size_t count = 0;
};
ActivationHistory& History() {
  static ActivationHistory history = [] {
    ActivationHistory h;
    h.names.reserve(kHistoryRoom);
    return h;
  }();
  return history;
}

void RecordActivation(std::string_view name) {
  ActivationHistory& h = History();
  h.count++;
  if (h.names.size() >= kHistoryRoom) return;
  ActivatedName n{};
  std::memcpy(n.text, name.data(), std::min(name.size(), sizeof n.text - 1));
  h.names.push_back(n);
}

constexpr int kTilesPerFrame = 25;
constexpr int kEntriesPerFrame = 5;

}  // namespace

std::vector<std::string> GameBoard::ActivatedLayerNames() {
  std::vector<std::string> names;
  for (const ActivatedName& n : History().names) names.emplace_back(n.text);
  return names;
}

size_t GameBoard::ActivatedLayerCount() { return History().count; }

void GameBoard::ClearActivatedLayerNames() {
  History().names.clear();
  History().count = 0;
}

float GameBoard::PercentageToNextLevel() const { return Clamp01((Time::time() - timeOfLevelStart) / timeToKeepLayer); }

SpriteRenderer* GameBoard::FloorAt(int x, int y) const {
  const int i = x + width / 2, j = y + height / 2;
  if (i < 0 || i >= width || j < 0 || j >= height) return nullptr;
  return floorTiles[i][j].Get();
}

void GameBoard::HideTileAtPosition(int x, int y) {
  if (SpriteRenderer* sr = FloorAt(x, y)) sr->SetEnabled(false);
}

void GameBoard::ShowTileAtPosition(int x, int y) {
  if (SpriteRenderer* sr = FloorAt(x, y)) sr->SetEnabled(true);
}

void GameBoard::FillFloorGrid(GameObject& o) {
  for (Component* c : o.components()) {
    auto* sr = dynamic_cast<SpriteRenderer*>(c);
    if (!sr) continue;
    const Vec3 p = o.position();
    // The integer part, dropping the fraction towards zero, as pits address their cell.
    const int i = int(std::trunc(p.x)) + width / 2, j = int(std::trunc(p.y)) + height / 2;
    if (i >= 0 && i < width && j >= 0 && j < height) floorTiles[i][j] = sr;
  }
  for (ObjectHandle h : o.children())
    if (GameObject* child = h.Get())
      if (child->activeSelf()) FillFloorGrid(*child);
}

void GameBoard::OnCreate() {
  current = this;
  ClearActivatedLayerNames();  // a new game: its own layers only
  warningTiles.reserve(size_t(width) * size_t(height));
  lastLevelName.reserve(32);
  const int requested = LaunchOptions::current().levelsBetweenBosses;
  if (requested != -1) levelsBetweenBosses = requested;
  if (levelsBetweenBosses < 1) {
    LF_ERROR("GameBoard: levelsBetweenBosses %d is below 1; using 1", levelsBetweenBosses);
    levelsBetweenBosses = 1;
  }
  if (GameObject* a = arena.Get())
    if (a->activeSelf()) FillFloorGrid(*a);
  WarmUpLayers();
}

void GameBoard::WarmUpLayers() {
  // Two layers live at once (the running one and the next, built in the background), and
  // any two may meet: the memory of twice the most items of each kind that any one layer
  // holds is made ready with the pools', so a layer change never has to allocate.
  struct Kind {
    std::string_view templateName;
    const Template* recipe = nullptr;
    int most = 0, inLayer = 0;
  };
  static std::vector<Kind> kinds = [] {
    std::vector<Kind> k;
    k.reserve(64);
    return k;
  }();
  kinds.clear();
  for (const LayerList* list : {&boardLayers, &bossLayers})
    for (const LayerTemplate* layer : *list) {
      if (!layer) continue;
      for (Kind& k : kinds) k.inLayer = 0;
      for (const LayerItem& item : layer->items) {
        if (!item.enabled || item.name == layer->name) continue;
        Kind* kind = nullptr;
        for (Kind& k : kinds)
          if (k.templateName == item.templateName) kind = &k;
        if (!kind) kind = &kinds.emplace_back(Kind{item.templateName});
        if (++kind->inLayer > kind->most) {
          kind->most = kind->inLayer;
          kind->recipe = &item.recipe;
        }
      }
    }
  for (const Kind& k : kinds) gameObject().scene().WarmUp(k.recipe, 2 * k.most);
  // Rare kinds (bosses, turrets, spawners) differ from layer to layer in what they make
  // in play (a serpent's length): one copy of each such item asks for its own.
  constexpr int kRare = 4;
  for (const LayerList* list : {&boardLayers, &bossLayers})
    for (const LayerTemplate* layer : *list) {
      if (!layer) continue;
      for (const LayerItem& item : layer->items) {
        if (!item.enabled || item.name == layer->name) continue;
        for (const Kind& k : kinds)
          if (k.templateName == item.templateName && k.most <= kRare) gameObject().scene().WarmUp(&item.recipe, 1);
      }
    }
}

void GameBoard::OnStart() {
  timeOfLevelStart = -999;
  StartRoutine("SpawnWarningTiles", SpawnWarningTiles());
  StartRoutine("LevelCycleController", LevelCycleController());
  StartRoutine("LoadNextLevel", LoadNextLevel());
}

void GameBoard::OnDestroy() {
  // Pits removed later in the same unload must not reach a board that is gone.
  if (current == this) current = nullptr;
}

Routine GameBoard::SpawnWarningTiles() {
  const int total = width * height;
  int made = 0;
  for (;;) {
    if (made >= total) {
      warningTilesSpawned = true;
      co_return;
    }
    for (int i = 0; i < kTilesPerFrame && made < total; i++) {
      GameObject* tile = ObjectPool::current ? ObjectPool::current->Instantiate("TileSpawnEffect") : nullptr;
      SpriteRenderer* sr = tile ? tile->Get<SpriteRenderer>() : nullptr;
      warningTiles.push_back(sr);
      if (tile) {
        if (GameObject* container = SpawnEffectContainer.Get()) tile->SetParent(container, false);
        tile->SetPosition(kParkingPosition);
      }
      if (sr) {
        sr->SetSortingLayer(sorting::kBottomLayer);
        sr->order = -32768;
      }
      made++;
    }
    co_await NextFrame();
  }
}

Routine GameBoard::LevelCycleController() {
  for (;;) {
    if (warningTilesSpawned) {
      if (levelWarningfinished) {
        levelWarningfinished = false;
        timeOfLevelStart = Time::time();
        if (GameObject* active = ActiveLevel.Get()) {
          RecordActivation(active->name());
          Send(active, msg::kBecomeActive, {}, Receiver::Required);
        }
        ShakeCamera(shake::kStandard);
        StartRoutine("LoadNextLevel", LoadNextLevel());
      }
      if (levelLoadingFinished && Time::time() > timeOfLevelStart + timeToKeepLayer) {
        levelLoadingFinished = false;
        StartRoutine("TriggerLevelWarning", TriggerLevelWarning());
      }
    }
    co_await NextFrame();
  }
}

Routine GameBoard::LoadNextLevel() {
  PickNextLevel();
  const LayerTemplate* layer = LevelInMemory;
  GameObject& next = gameObject().scene().CreateObject(layer ? std::string_view(layer->name) : "EmptyLayer");
  LayerController& controller = next.Add<LayerController>();
  controller.isBossLayer = isBossLayer;
  NextLevel = next.handle();
  const ObjectHandle nextHandle = next.handle();

  // Entries: the root, then every enabled item. The root and items bearing the layer's own
  // name are not copied but count towards the batch all the same.
  const size_t count = layer ? layer->EntryCount() : 1;
  size_t index = 0, cursor = 0;
  for (;;) {
    if (index >= count) {
      levelLoadingFinished = true;
      co_return;
    }
    GameObject* parent = nextHandle.Get();
    for (int k = 0; k < kEntriesPerFrame && index < count; k++, index++) {
      if (index == 0 || !parent) continue;
      while (!layer->items[cursor].enabled) cursor++;
      const LayerItem& item = layer->items[cursor++];
      if (item.name == layer->name) continue;
      if (GameObject* copy = gameObject().scene().Instantiate(item.recipe, parent)) copy->SetActive(false);
    }
    co_await NextFrame();
  }
}

Routine GameBoard::TriggerLevelWarning() {
  timeOfAlertStart = Time::time();
  ShakeCamera(shake::kStandard);
  if (GameObject* active = ActiveLevel.Get()) {
    LastLevel = ActiveLevel;
    Send(active, msg::kBecomeInactive, {}, Receiver::Required);
  }
  ActiveLevel = NextLevel;
  GameObject* staged = ActiveLevel.Get();
  Send(staged, msg::kStageForActivation, {}, Receiver::Required);
  if (LevelTextController::current && staged)
    LevelTextController::current->ChangeLevelText(staged->name(), isBossLayer);
  for (;;) {
    if (Time::time() < timeOfAlertStart + timeToWaitBetweenNewLayers) {
      co_await NextFrame();
      continue;
    }
    levelWarningfinished = true;
    co_return;
  }
}

void GameBoard::PickNextLevel() {
  levelsDone++;
  isBossLayer = levelsDone % levelsBetweenBosses == 0;
  const LayerList& list = isBossLayer ? bossLayers : boardLayers;
  if (list.empty()) {
    LF_ERROR("GameBoard: no %s layers to choose from", isBossLayer ? "boss" : "normal");
    return;
  }
  auto pick = [&list] { return list[size_t(Random::Game().Range(0, int(list.size())))]; };
  if (hasLastLevelName && list.size() > 1) {
    // A list whose every name is the last one cannot give another; the layer set's check
    // keeps that from happening, and the bound keeps a broken scene from hanging.
    int tries = 0;
    while ((!LevelInMemory || std::string_view(LevelInMemory->name) == std::string_view(lastLevelName)) &&
           tries++ < 10000)
      LevelInMemory = pick();
  } else {
    LevelInMemory = pick();
  }
  lastLevelName.assign(LevelInMemory->name);
  hasLastLevelName = true;
}

}  // namespace lf
