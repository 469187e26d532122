/*
 * Holds one process-wide list of layer names; an index from IndexOf is a position in it, so it can
 * mean another layer after the next Set.
 */
#include "engine/render/draw_list.h"

namespace lf {
namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

void SortingLayers::Set(std::initializer_list<std::string_view> names) {
  std::vector<std::string>& list = Names();
  if (names.size() == 0) {
    list.resize(1);
    list[0].assign("Default");
    return;
  }
  list.resize(names.size());
  size_t i = 0;
  for (std::string_view name : names) list[i++].assign(name);
}

int SortingLayers::IndexOf(std::string_view name) {
  const auto& names = Names();
  // With duplicate names the lowest index wins.
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == name) return int(i);
  return 0;
}

const std::vector<std::string>& SortingLayers::names() { return Names(); }

}  // namespace lf
