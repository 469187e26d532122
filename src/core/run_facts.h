#pragma once
// What a run keeps of the game being played (its score, kills, layers, the weapon in hand,
// what hurt the player), told by each system where it happens, beside its trace line. The
// trace is for people and tools: a trace field renamed changes nothing the score table
// stores. The run's recorder listens (runs/runs.cpp); with no listener nothing happens.
#include <cstdint>
#include <string_view>

namespace lf {

struct RunFact {
  enum class Kind : uint8_t {
    Kill,         ///< `rewarded`: the kill paid (not a removal)
    Score,        ///< `number`: the score now
    LayerActive,  ///< a layer came alive
    Shot,         ///< `text`: the weapon's name
    PlayerHurt,   ///< `text`: what hurt the vehicle
    PlayerDeath,  ///< `text`: what killed it
    GameOver,     ///< `number`: the final score
  };
  Kind kind;
  int number = 0;
  bool rewarded = false;
  std::string_view text;
};

class RunFacts {
 public:
  using Listener = void (*)(const RunFact& fact);
  static void SetListener(Listener listener) { listener_ = listener; }
  static void Tell(const RunFact& fact) {
    if (listener_) listener_(fact);
  }

 private:
  static inline Listener listener_ = nullptr;
};

}  // namespace lf
