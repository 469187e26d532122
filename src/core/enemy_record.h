#pragma once
// One record per kind of enemy: everything the game knows of a kind besides its code. Its
// template, what its kill pays, the words the SCORES panel shows when it ended a run, its
// letter and parameters in the layer files, its pool, and how the autopilot weighs it.
// The content writes the records (beside the templates they name) and hands them over at
// start (AddEnemyRecord); the layer files' item kinds, the causes' words, the pools and
// the autopilot's values are all read from them, so a kind is added in one place.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "arena/layer_template.h"
#include "core/damage_sources.h"
#include "core/kill_reward.h"

namespace lf {

class Component;
class ComponentType;
class GameObject;

/// How the autopilot weighs a creature of the kind.
struct PilotValues {
  float danger = 8;      ///< how hard it keeps away (a plain walker 8, a boss 60)
  float comfort = 2.5f;  ///< the distance it likes to keep, world units
  float reward = 100;    ///< what killing it is worth to the choice of target
};

/// What a kill of the kind pays (KillReward without the kind's name: that is its component's).
struct KillPay {
  int32_t points = 0;            ///< what a rewarded kill adds (0: nothing, as a boss's hit)
  bool stepsMultiplier = false;  ///< whether a rewarded kill raises the multiplier first
  int pickupChances = 0;         ///< chances at a pickup from the dropper, each rolled alone
  const char* leaves = nullptr;  ///< the pool template placed where it died (null: nothing)
  KillOrder order = KillOrder::PayTraceLeave;
};

/// Where the game's object pool keeps copies of the kind (spawners and swarms take them).
struct PoolRoom {
  bool pooled = false;
  int prefill = 0;  ///< copies made with the scene, so a long game never grows the pool in play
  size_t most = 0;  ///< the most copies at once (0: the pool's default)
};

struct EnemyRecord {
  std::string_view kind{};                        ///< its template's name, and its item kind in a layer file
  const ComponentType& (*component)() = nullptr;  ///< the component that makes it (its hits and kills go by its name)
  void (*build)(GameObject&) = nullptr;           ///< its template
  std::string_view words{};                       ///< what ended a run, as the SCORES panel says it ("a crawler")
  KillPay pay{};
  bool placed = false;                       ///< a layer file may place it (by its letter or in its items list)
  char symbol = 0;                           ///< its letter in a layer's grid (0: by a digit only)
  std::string_view meaning{};                ///< the letter's meaning, for messages and the legend
  std::span<const LayerParamRule> params{};  ///< what its items-list line may set
  void (*apply)(GameObject& root, const LayerItem& item) = nullptr;  ///< sets those on a built item
  PoolRoom pool{};
  PilotValues pilot{};

  /// The name its hits and kills go by: its component's.
  const char* Name() const;
  /// That name, and the words for them.
  DamageSource Source() const;
  /// Its kill, named by its component.
  KillReward Reward() const;
};

/// Hands a record to the game (the content does, for every kind, before anything reads
/// them); a record already handed over is kept once.
void AddEnemyRecord(const EnemyRecord& record);
/// Takes a record back (a test's own kind, when the test ends).
void RemoveEnemyRecord(const EnemyRecord& record);
/// Every record, in the order they were handed over.
std::span<const EnemyRecord* const> EnemyRecords();
/// Changes each time a record is added: what is derived from the records is rebuilt on a change.
int EnemyRecordsVersion();
/// The record of the kind whose template is `kind`, or null.
const EnemyRecord* FindEnemyRecord(std::string_view kind);
/// The record of the kind whose component is of exactly this type, or null.
const EnemyRecord* EnemyRecordOfType(const ComponentType& type);
/// The record of the kind `c` makes. A component no record names (a test's bare copy) is
/// answered by a record of its own name that pays nothing, and says so in the log once.
const EnemyRecord& EnemyRecordOf(const Component& c);

}  // namespace lf
