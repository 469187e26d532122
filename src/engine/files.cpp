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
  AtomicWriter w;
  bool ok = w.Open(path) && w.Write(bytes) && w.Commit();
  if (!ok && error) *error = w.error();
  return ok;
}

Files::AtomicWriter::~AtomicWriter() { Abandon(); }

bool Files::AtomicWriter::Fail(const char* what, const std::string& file) {
  error_ = std::string(what) + " " + file + ": " + std::strerror(errno);
  Abandon();
  return false;
}

void Files::AtomicWriter::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(tmp_.c_str());
  fd_ = -1;
}

bool Files::AtomicWriter::Open(const std::string& path) {
  Abandon();
  path_ = path;
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  tmp_ = path + ".tmp";
  fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd_ < 0) return Fail("cannot write", tmp_);
  return true;
}

bool Files::AtomicWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("could not write", tmp_);
    }
    done += size_t(n);
  }
  return true;
}

bool Files::AtomicWriter::Commit() {
  if (fd_ < 0) return false;
  int fd = fd_;
  fd_ = -1;
  int synced = ::fsync(fd), lost = errno;
  int closed = ::close(fd);
  if (synced != 0 || closed != 0) {
    error_ = "could not flush " + tmp_ + ": " + std::strerror(synced != 0 ? lost : errno);
    ::unlink(tmp_.c_str());
    return false;
  }
  if (std::rename(tmp_.c_str(), path_.c_str()) != 0) {
    error_ = "could not replace " + path_ + ": " + std::strerror(errno);
    ::unlink(tmp_.c_str());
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
