#include "engine/render/draw_list.h"

namespace lf {
namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

void SortingLayers::Set(std::vector<std::string> names) {
  if (names.empty()) names.push_back("Default");
  Names() = std::move(names);
}

int SortingLayers::IndexOf(std::string_view name) {
  const auto& names = Names();
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == name) return int(i);
  return 0;
}

const std::vector<std::string>& SortingLayers::names() { return Names(); }

}  // namespace lf
