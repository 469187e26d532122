#include "core/enemy_record.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"

namespace lf {

namespace {
std::vector<const EnemyRecord*>& Records() {
  static std::vector<const EnemyRecord*> records;
  return records;
}
// Each record's component type, beside it: asked for every component of every creature the
// autopilot looks at, so a look is one pointer comparison per record.
std::vector<const ComponentType*>& Types() {
  static std::vector<const ComponentType*> types;
  return types;
}
int g_version = 0;
}  // namespace

const char* EnemyRecord::Name() const { return component ? component().name : kind.data(); }

DamageSource EnemyRecord::Source() const { return {Name(), words}; }

KillReward EnemyRecord::Reward() const {
  return {Name(), pay.points, pay.stepsMultiplier, pay.pickupChances, pay.leaves, pay.order};
}

void AddEnemyRecord(const EnemyRecord& record) {
  for (const EnemyRecord* r : Records())
    if (r == &record) return;
  Records().push_back(&record);
  Types().push_back(record.component ? &record.component() : nullptr);
  g_version++;
}

void RemoveEnemyRecord(const EnemyRecord& record) {
  for (size_t i = 0; i < Records().size(); i++)
    if (Records()[i] == &record) {
      Records().erase(Records().begin() + std::ptrdiff_t(i));
      Types().erase(Types().begin() + std::ptrdiff_t(i));
      break;
    }
  g_version++;
}

std::span<const EnemyRecord* const> EnemyRecords() { return Records(); }

int EnemyRecordsVersion() { return g_version; }

const EnemyRecord* FindEnemyRecord(std::string_view kind) {
  for (const EnemyRecord* r : Records())
    if (r->kind == kind) return r;
  return nullptr;
}

const EnemyRecord* EnemyRecordOfType(const ComponentType& type) {
  const std::vector<const ComponentType*>& types = Types();
  for (size_t i = 0; i < types.size(); i++)
    if (types[i] == &type) return Records()[i];
  return nullptr;
}

const EnemyRecord& EnemyRecordOf(const Component& c) {
  if (const EnemyRecord* r = EnemyRecordOfType(c.Type())) return *r;
  // Made once per unlisted type, kept for the life of the program (the records point at them).
  static std::deque<std::pair<const ComponentType*, EnemyRecord>> unlisted;
  for (const auto& [type, record] : unlisted)
    if (type == &c.Type()) return record;
  LF_WARN("no record names the enemy component %s: its kills pay nothing", c.Type().name);
  EnemyRecord& r = unlisted.emplace_back(&c.Type(), EnemyRecord{}).second;
  r.kind = c.Type().name;
  r.words = c.Type().name;
  return r;
}

}  // namespace lf
