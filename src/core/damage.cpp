#include "core/damage.h"

#include "core/enemy_record.h"
#include "core/messages.h"
#include "engine/scene.h"

namespace lf {

namespace {
std::string_view currentSource;
}

std::string_view DamageSourceWords(std::string_view name) {
  for (const DamageSource& s : sources::kAll)
    if (s.name == name) return s.words;
  for (const EnemyRecord* r : EnemyRecords())
    if (r->Name() == name) return r->words;
  return name;
}

bool SendDamage(GameObject* target, int32_t amount, const DamageSource& source, Receiver receiver) {
  // A handler may itself deal damage (a dying enemy's blast); the outer source comes back after it.
  const std::string_view outer = currentSource;
  currentSource = source.name;
  const bool answered = Send(target, msg::kTakeDamage, amount, receiver);
  currentSource = outer;
  return answered;
}

std::string_view CurrentDamageSource() { return currentSource; }

}  // namespace lf
