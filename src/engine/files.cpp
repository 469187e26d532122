#include "engine/files.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace lf {

namespace {
std::string& DataDir() {
  static std::string dir = "data";
  return dir;
}
}  // namespace

void Files::SetDataDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  DataDir() = std::move(dir);
}
const std::string& Files::dataDir() { return DataDir(); }

std::optional<std::string> Files::ReadFile(const std::string& path, std::string* error) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    if (error) *error = std::string("cannot open ") + path + ": " + SDL_GetError();
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  size_t n;
  while ((n = SDL_RWread(rw, buffer, 1, sizeof buffer)) > 0) text.append(buffer, n);
  SDL_RWclose(rw);
  return text;
}

std::optional<std::string> Files::ReadData(std::string_view relative, std::string* error) {
  return ReadFile(DataDir() + "/" + std::string(relative), error);
}

std::vector<std::string> Files::ListData(std::string_view folder, std::string_view ending) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(DataDir()) / std::string(folder);
  if (std::filesystem::is_directory(dir, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.size() >= ending.size() &&
          name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        names.push_back(name);
    }
  } else if (auto index = ReadData(std::string(folder) + "/index.txt")) {
    std::istringstream lines(*index);
    std::string line;
    while (std::getline(lines, line))
      if (!line.empty()) names.push_back(line);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lf
