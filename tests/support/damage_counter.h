#pragma once
// The one stand-in target for damage: it records every "TakeDamage" it receives.
#include <string>

#include "core/damage.h"
#include "engine/component.h"

namespace lf::testing {

class DamageCounter : public Component {
  LF_COMPONENT(DamageCounter)

 public:
  static void RegisterMessages(MessageTable<DamageCounter>& m) { m.On("TakeDamage", &DamageCounter::TakeDamage); }
  void TakeDamage(int amount) {
    hits++;
    total += amount;
    last = amount;
    lastSource = std::string(CurrentDamageSource());
  }
  int hits = 0;            ///< how many hits arrived
  int total = 0;           ///< their amounts added up
  int last = 0;            ///< the last hit's amount
  std::string lastSource;  ///< who dealt the last hit, as the sender named itself
};

}  // namespace lf::testing
