#include "engine/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const char* what, const std::string& file) {
    if (error) *error = std::string(what) + " " + file + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail("cannot write", tmp);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("could not write", tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    fail("could not flush", tmp);
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    fail("could not replace", path);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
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
