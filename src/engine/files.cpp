#include "engine/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "engine/log.h"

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
  // One writer kept for the game's thread: its names keep their room from write to write.
  static thread_local AtomicWriter w;
  bool ok = w.Open(path) && w.Write(bytes) && w.Commit();
  if (!ok && error) *error = w.error();
  return ok;
}

namespace {

// Room for a file's names, reserved once in every string that carries them (a writer's
// and the ring's, which trade theirs at each write), so that a write of any of the
// game's files allocates nothing for its names, whichever string it is handed.
constexpr size_t kNameRoom = 256;

// The end of an atomic write: the temporary file synced and closed, renamed over the real
// name, and the folder synced (the rename lives there: a power cut could undo it).
bool Finish(int fd, const std::string& tmp, const std::string& path, std::string& error) {
  int synced = ::fsync(fd), lost = errno;
  int closed = ::close(fd);
  if (synced != 0 || closed != 0) {
    error = "could not flush " + tmp + ": " + std::strerror(synced != 0 ? lost : errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "could not replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  char folder[4096] = ".";
  if (size_t slash = path.find_last_of('/'); slash != std::string::npos && slash + 1 < sizeof folder) {
    std::memcpy(folder, path.data(), slash + 1);
    folder[slash + 1] = 0;
  }
  if (int dfd = ::open(folder, O_RDONLY | O_DIRECTORY); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

#ifndef __EMSCRIPTEN__
// Finishes atomic writes on a thread of its own, in the order they were handed over. A
// fixed ring of them: nothing is allocated per write (the names move in), and when the
// ring is full the caller finishes its own.
class Committer {
 public:
  Committer() {
    for (Pending& p : ring_) {
      p.tmp.reserve(kNameRoom);
      p.path.reserve(kNameRoom);
    }
  }
  ~Committer() { Stop(); }

  void Start() {
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) return;
    stop_ = false;
    worker_ = std::thread([this] { Run(); });
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!worker_.joinable()) return;
      stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  bool running() {
    std::lock_guard lock(mutex_);
    return worker_.joinable() && !stop_;
  }
  // False when the ring is full or no thread runs: then the caller finishes it.
  bool Hand(int fd, std::string& tmp, std::string& path) {
    {
      std::lock_guard lock(mutex_);
      if (!worker_.joinable() || stop_ || count_ == ring_.size()) return false;
      Pending& p = ring_[(head_ + count_) % ring_.size()];
      p.fd = fd;
      p.tmp.swap(tmp);
      p.path.swap(path);
      count_++;
    }
    wake_.notify_one();
    return true;
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return count_ == 0 && !busy_; });
  }
  // A new write of `path` must not open its temporary file while the last one still waits
  // to be renamed: then it waits for the thread first.
  void WaitFor(const std::string& path) {
    std::unique_lock lock(mutex_);
    auto pending = [&] {
      for (size_t i = 0; i < count_; i++)
        if (ring_[(head_ + i) % ring_.size()].path == path) return true;
      return false;
    };
    if (pending()) done_.wait(lock, [&] { return !pending(); });
  }

 private:
  struct Pending {
    int fd = -1;
    std::string tmp, path;
  };
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || count_ > 0; });
      if (count_ == 0) break;  // stopping, with nothing left
      // Finished in its place in the ring (nobody else touches a slot still counted), so
      // that its names keep their room for the writer that takes the slot next.
      Pending& p = ring_[head_];
      busy_ = true;
      lock.unlock();
      std::string error;
      if (!Finish(p.fd, p.tmp, p.path, error)) LF_ERROR("%s", error.c_str());
      lock.lock();
      head_ = (head_ + 1) % ring_.size();
      count_--;
      busy_ = false;
      done_.notify_all();
    }
    done_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::array<Pending, 16> ring_;
  size_t head_ = 0, count_ = 0;
  bool busy_ = false, stop_ = false;
  std::thread worker_;
};

Committer& Commits() {
  static Committer committer;
  return committer;
}
#endif

}  // namespace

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
#ifndef __EMSCRIPTEN__
  Commits().WaitFor(path);
#endif
  if (path_.capacity() < kNameRoom) path_.reserve(kNameRoom);
  if (tmp_.capacity() < kNameRoom) tmp_.reserve(kNameRoom);
  path_.assign(path);  // into the room the names had
  if (size_t slash = path.find_last_of('/'); slash != std::string::npos && slash > 0) {
    tmp_.assign(path, 0, slash);
    struct stat folder {};
    if (::stat(tmp_.c_str(), &folder) != 0) {
      std::error_code ec;
      std::filesystem::create_directories(tmp_, ec);
    }
  }
  tmp_.assign(path).append(".tmp");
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

void Files::SetBackgroundCommits(bool on) {
#ifndef __EMSCRIPTEN__
  if (on) Commits().Start();
  else Commits().Stop();
#else
  (void)on;
#endif
}

void Files::FinishWrites() {
#ifndef __EMSCRIPTEN__
  if (Commits().running()) Commits().Wait();
#endif
}

bool Files::AtomicWriter::Commit() {
  if (fd_ < 0) return false;
  int fd = fd_;
  fd_ = -1;
#ifndef __EMSCRIPTEN__
  if (Commits().Hand(fd, tmp_, path_)) return true;
#endif
  return Finish(fd, tmp_, path_, error_);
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
