/*
 * Holds one process-wide table, made on first use, of layer names and a symmetric collision matrix
 * with one 32-bit row per layer. Contact filtering reads the matrix through Collides. Changes to
 * the matrix raise a version number, which the physics step compares with its own copy to know
 * when existing fixtures need refiltering.
 */
#include "engine/physics/physics_layers.h"

namespace lf {

namespace {
struct LayerState {
  std::string names[PhysicsLayers::kCount];
  uint32_t collides[PhysicsLayers::kCount];  // bit b of row a: a and b collide
  uint32_t version = 1;
  LayerState() { Defaults(); }
  void Defaults() {
    for (auto& n : names) n.clear();
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[kIgnoreRaycastLayer] = "IgnoreRaycast";
    for (auto& row : collides) row = kAllLayers;
    // Counts on instead of returning to 1, so a reset also shows as a change.
    version++;
  }
};
LayerState& State() {
  static LayerState s;
  return s;
}
bool Valid(int layer) { return layer >= 0 && layer < PhysicsLayers::kCount; }
}  // namespace

void PhysicsLayers::Set(std::initializer_list<std::string_view> names) {
  LayerState& s = State();
  s.Defaults();
  size_t i = 0;
  for (std::string_view name : names) {
    if (i == size_t(kCount)) break;
    // An empty name still uses up its index: {"", "Water"} leaves layer 0 as "Default" and names
    // layer 1.
    if (!name.empty()) s.names[i].assign(name);
    i++;
  }
}

void PhysicsLayers::Reset() { State().Defaults(); }

int PhysicsLayers::IndexOf(std::string_view name) {
  const LayerState& s = State();
  for (int i = 0; i < kCount; i++)
    if (!s.names[i].empty() && s.names[i] == name) return i;
  return -1;
}

const std::string& PhysicsLayers::NameOf(int layer) {
  static const std::string none;
  return Valid(layer) ? State().names[layer] : none;
}

void PhysicsLayers::SetCollides(int a, int b, bool on) {
  if (!Valid(a) || !Valid(b)) return;
  LayerState& s = State();
  if (on) {
    // Both rows are written to keep the matrix symmetric: for layers 3 and 5, row 3 gets bit 5 and
    // row 5 gets bit 3.
    s.collides[a] |= 1u << b;
    s.collides[b] |= 1u << a;
  } else {
    s.collides[a] &= ~(1u << b);
    s.collides[b] &= ~(1u << a);
  }
  s.version++;
}

bool PhysicsLayers::Collides(int a, int b) {
  if (!Valid(a) || !Valid(b)) return false;
  return (State().collides[a] >> b) & 1u;
}

uint32_t PhysicsLayers::Mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (std::string_view n : names)
    if (int i = IndexOf(n); i >= 0) m |= 1u << i;
  return m;
}

uint32_t PhysicsLayers::version() { return State().version; }

}  // namespace lf
