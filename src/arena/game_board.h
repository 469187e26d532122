#pragma once
// The game's main loop: the arena's floor grid and the level cycle. Layers come one at a
// time; each runs 45 s, then a 6 s warning marks the cells of the next one (built in the
// background meanwhile, disabled), flashes its name and retires the old one; then the new
// layer comes alive. Every levelsBetweenBosses-th layer comes from the boss list, and no
// layer bears the name of the one before it.
//
// The cost of a layer change is spread over frames: 25 warning tiles per frame while the
// board starts, 5 template entries per frame while a layer is built, so the change itself
// only enables objects.
#include <string>
#include <vector>

#include "engine/recycling_allocator.h"
#include "arena/layer_template.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace lf {

/// Where tiles and sprites wait while they are not shown: far outside everything, so no
/// query, camera or trigger ever meets them.
inline constexpr float kParkingDistance = 9999;
inline constexpr Vec3 kParkingPosition{kParkingDistance, kParkingDistance, 0};

class SpriteRenderer;

/// The scene's default for levelsBetweenBosses.
inline constexpr int kDefaultLevelsBetweenBosses = 5;

class GameBoard : public Component {
  LF_COMPONENT(GameBoard)

 public:
  /// The board of the running scene; null when there is none (cleared when it leaves).
  static GameBoard* current;

  /// The sprites of the 1600 warning tiles, in creation order (LayerController places the first n).
  RecycledVector<Ref<SpriteRenderer>> warningTiles;
  /// Parent of every warning tile (scene): an object whose composite collision shape is
  /// the union of their boxes.
  ObjectHandle SpawnEffectContainer;
  static constexpr int width = 40;
  static constexpr int height = 40;
  /// The floor sprite of each cell, indexed [x + 20][y + 20]; empty cells hold nothing.
  Ref<SpriteRenderer> floorTiles[width][height];
  /// Parent of every floor sprite (scene).
  ObjectHandle arena;
  using LayerList = RecycledVector<const LayerTemplate*>;
  LayerList boardLayers;                         ///< the normal layers (scene)
  LayerList bossLayers;                          ///< the boss layers (scene)
  float timeToKeepLayer = 45;                    ///< seconds a layer runs before the next warning
  float timeToWaitBetweenNewLayers = 6;          ///< seconds of warning
  float timeOfAlertStart = 0;                    ///< game time the current warning began
  float timeOfLevelStart = 0;                    ///< game time the current layer became active (-999 at first)
  bool levelLoadingFinished = false;             ///< the next layer is completely built
  bool levelWarningfinished = false;             ///< the warning is over; the staged layer may become active
  ObjectHandle LastLevel;                        ///< the layer most recently told to retire
  ObjectHandle ActiveLevel;                      ///< from the start of a warning: the staged, then running layer
  ObjectHandle NextLevel;                        ///< the layer being built, or built and waiting
  const LayerTemplate* LevelInMemory = nullptr;  ///< the template chosen for NextLevel
  RecycledString lastLevelName;                  ///< the name chosen last
  bool hasLastLevelName = false;                 ///< whether lastLevelName holds one yet
  int levelsDone = 0;                            ///< layers chosen so far
  /// Every how many layers a boss layer comes (scene; the command line's
  /// --levels-between-bosses overrides it when the board is created).
  int levelsBetweenBosses = kDefaultLevelsBetweenBosses;
  bool warningTilesSpawned = false;  ///< all 1600 warning tiles exist
  bool isBossLayer = false;          ///< the layer chosen last is a boss layer

  /// The part of the current layer's time that has passed, 0..1 (1 before the first layer
  /// and through every warning).
  float PercentageToNextLevel() const;
  /// Stops or resumes drawing the floor sprite of cell (x, y), x and y in -20..19. Cells
  /// outside the grid or without a sprite are left alone.
  void HideTileAtPosition(int x, int y);
  void ShowTileAtPosition(int x, int y);

  /// Names of the layers in the order they became active in the latest game (a board
  /// starts the list again; for the report and the game-over overlay).
  static std::vector<std::string> ActivatedLayerNames();
  /// How many layers have come down so far (the game-over overlay's count; makes no list).
  static size_t ActivatedLayerCount();
  static void ClearActivatedLayerNames();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Routine SpawnWarningTiles();
  Routine LevelCycleController();
  Routine LoadNextLevel();
  Routine TriggerLevelWarning();
  void PickNextLevel();
  void WarmUpLayers();
  void FillFloorGrid(GameObject& o);
  SpriteRenderer* FloorAt(int x, int y) const;
};

}  // namespace lf
