#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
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

#include "engine/file_io.h"
#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace lf {

// ---- The calls that differ from one system to another -------------------------------------
// Only these few functions call the system; each has one form per system.
namespace sys {
namespace {

enum class Opened { Ok, Missing, Refused };

// The file at `path` into `out`, if it is a regular file of at most `cap` bytes. Opened
// without waiting (a pipe with no writer would block for ever) and judged by what was
// opened, not by its name, so nothing can be swapped in between.
#ifdef _WIN32
Opened ReadRegular(const std::string& path, size_t cap, std::string& out, std::string& why) {
  // Windows: the file opened by its wide name, as bytes; the handle says what it is.
  int fd = fileio::OpenRead(path);
  if (fd < 0) {
    const bool missing = errno == ENOENT;
    why = fileio::IsFolder(path) ? "a folder, not a file" : std::strerror(errno);  // Windows opens no folder
    return missing ? Opened::Missing : Opened::Refused;
  }
  const HANDLE h = HANDLE(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "a folder, not a file" : "not a regular file";
    fileio::Close(fd);
    return Opened::Refused;
  }
  const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > cap) {
    why = std::to_string(size) + " bytes, more than the " + std::to_string(cap) + " it may hold";
    fileio::Close(fd);
    return Opened::Refused;
  }
  out.clear();
  out.reserve(size_t(size));
  char buffer[16384];
  for (;;) {
    long n = fileio::Read(fd, buffer, sizeof buffer);
    if (n < 0) {
      why = std::strerror(errno);
      fileio::Close(fd);
      return Opened::Refused;
    }
    if (n == 0) break;
    if (out.size() + size_t(n) > cap) {  // it grew while being read
      why = "more than the " + std::to_string(cap) + " bytes it may hold";
      fileio::Close(fd);
      return Opened::Refused;
    }
    out.append(buffer, size_t(n));
  }
  fileio::Close(fd);
  return Opened::Ok;
}

// A new file for writing only, as bytes; -1 (errno set) if anything has the name.
int CreateNew(const std::string& path) { return fileio::CreateNew(path); }

// Appends all of `bytes`. False with errno set.
bool WriteAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    long n = fileio::Write(fd, bytes + done, size - done);
    if (n < 0) return false;
    done += size_t(n);
  }
  return true;
}

// Flushes the file to the disk (FlushFileBuffers) and closes it: Windows renames only a
// closed file. False with errno set if either failed.
bool FlushAndClose(int fd) {
  bool synced = fileio::Sync(fd);
  int lost = errno;
  int closed = fileio::Close(fd);
  if (!synced) errno = lost;
  return synced && closed == 0;
}

void Close(int fd) { fileio::Close(fd); }

// Makes the folder (and its parents) if it is not there yet.
void MakeFolder(const std::string& folder) {
  if (fileio::IsFolder(folder)) return;
  std::error_code ec;
  std::filesystem::create_directories(fileio::Path(folder), ec);
}
void Remove(const std::string& path) { fileio::Remove(path); }

// `from` takes the place of `to` in one step: MoveFileExW, replacing and written through,
// so the rename is on the disk when it returns. False with errno set.
bool Replace(const std::string& from, const std::string& to) { return fileio::Replace(from, to); }

// `from` renamed `to`, unless something has that name already (MoveFileExW without
// replacing, written through). False with errno set (EEXIST when the name is taken).
bool RenameNew(const std::string& from, const std::string& to) { return fileio::RenameNew(from, to); }

// The rename was written through: nothing more to sync.
void SyncFolderOf(const std::string& path) { (void)path; }

#else
Opened ReadRegular(const std::string& path, size_t cap, std::string& out, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return errno == ENOENT ? Opened::Missing : Opened::Refused;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    ::close(fd);
    return Opened::Refused;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    ::close(fd);
    return Opened::Refused;
  }
  if (uint64_t(st.st_size) > cap) {
    why = std::to_string(uint64_t(st.st_size)) + " bytes, more than the " + std::to_string(cap) + " it may hold";
    ::close(fd);
    return Opened::Refused;
  }
  out.clear();
  out.reserve(size_t(st.st_size));
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(fd);
      return Opened::Refused;
    }
    if (n == 0) break;
    if (out.size() + size_t(n) > cap) {  // it grew while being read
      why = "more than the " + std::to_string(cap) + " bytes it may hold";
      ::close(fd);
      return Opened::Refused;
    }
    out.append(buffer, size_t(n));
  }
  ::close(fd);
  return Opened::Ok;
}

// A new file for writing only; -1 (errno set) if anything, a link included, has the name.
int CreateNew(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Appends all of `bytes`. False with errno set.
bool WriteAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// Flushes the file to the disk and closes it. False with errno set if either failed.
bool FlushAndClose(int fd) {
  int synced = ::fsync(fd), lost = errno;
  int closed = ::close(fd);
  if (synced != 0) errno = lost;
  return synced == 0 && closed == 0;
}

void Close(int fd) { ::close(fd); }

// Makes the folder (and its parents) if it is not there yet.
void MakeFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
}
void Remove(const std::string& path) { ::unlink(path.c_str()); }

// `from` takes the place of `to` in one step (whatever was at `to` is gone). False with errno set.
bool Replace(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// `from` renamed `to`, unless something has that name already. False with errno set
// (EEXIST when the name is taken).
bool RenameNew(const std::string& from, const std::string& to) {
  // A second name made first fails if `to` is taken, with nothing changed.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // A file system without links: look, then rename (a game alone there loses nothing).
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// The folder of `path` to the disk: a rename lives there, and a power cut could undo it.
void SyncFolderOf(const std::string& path) {
  char folder[4096] = ".";
  if (size_t slash = path.find_last_of('/'); slash != std::string::npos && slash + 1 < sizeof folder) {
    std::memcpy(folder, path.data(), slash + 1);
    folder[slash + 1] = 0;
  }
  if (int dfd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

#endif

// What the platform's own storage has confirmed of the writes handed to it (see
// Files::StoreTicket): the last write handed over, the last one a copy confirmed, and the
// last one a refused copy was to hold. Only a browser counts them (on one thread); on the
// desktop nothing is ever waited for.
struct StoreState {
  uint32_t asked = 0, stored = 0, refused = 0;
};
StoreState& Store() {
  static StoreState s;
  return s;
}

// After a file is replaced: the platform's own storage catches up, where it has one. A
// browser keeps the game's folder in memory and stores it in IndexedDB only when synced:
// the page copies it (one copy at a time, a save during one carried by the next) and calls
// layerfall_stored() with the last write the copy holds once IndexedDB has it (or refused
// it). Without that page (the node build) and on the desktop, the write is all there is.
void PlatformSync(const std::string& path) {
  (void)path;
#ifdef __EMSCRIPTEN__
  StoreState& s = Store();
  const uint32_t ticket = ++s.asked;
  // JavaScript, not C++: the formatter would split its operators.
  // clang-format off
  const bool pending = EM_ASM_INT({
    if (typeof Module.layerfallStore !== 'function') return 0;
    Module.layerfallStore($0);
    return 1;
  }, ticket) != 0;
  // clang-format on
  if (!pending) s.stored = ticket;
#endif
}

// The lock of `folder` (its ".lock" file), waited for. A handle (-1 if none could be had,
// errno set).
int LockFolder(const std::string& folder) {
  char path[4096];  // on the stack: a game over's save allocates nothing for it
  const bool slash = !folder.empty() && folder.back() == '/';
  if (std::snprintf(path, sizeof path, "%s%s.lock", folder.c_str(), slash ? "" : "/") >= int(sizeof path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
#ifdef _WIN32
  // Windows: the file's first byte locked for this process alone, waited for.
  int fd = fileio::OpenLock(path);
  if (fd < 0) return -1;
  OVERLAPPED at{};
  if (!LockFileEx(HANDLE(_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    fileio::Close(fd);
    errno = EACCES;
    return -1;
  }
#else
  int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
#endif
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int lost = errno;
    ::close(fd);
    errno = lost;
    return -1;
  }
#endif
  return fd;
}

void UnlockFolder(int handle) {
  if (handle >= 0) fileio::Close(handle);  // closing lets the lock go
}

long ProcessId() { return fileio::ProcessId(); }

// Whether the process `pid` still runs (a browser runs one game: never another).
bool ProcessAlive(long pid) {
#ifdef __EMSCRIPTEN__
  return pid == ProcessId();
#elif defined(_WIN32)
  if (pid <= 0) return false;
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;  // somebody else's, running
  DWORD code = 0;
  const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  CloseHandle(h);
  return running;
#else
  return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#endif
}

}  // namespace
}  // namespace sys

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

uint32_t Files::StoreTicket() { return sys::Store().asked; }
bool Files::Stored(uint32_t ticket) { return sys::Store().stored >= ticket; }
bool Files::StoreRefused(uint32_t ticket) {
  const sys::StoreState& s = sys::Store();
  return s.stored < ticket && s.refused >= ticket;
}
void Files::NoteStored(uint32_t ticket, bool ok) {
  sys::StoreState& s = sys::Store();
  uint32_t& mark = ok ? s.stored : s.refused;
  mark = std::max(mark, ticket);
}

#ifdef __EMSCRIPTEN__
// The page's answer to a copy of the game's folder into IndexedDB (web/pre.js).
extern "C" EMSCRIPTEN_KEEPALIVE void layerfall_stored(uint32_t ticket, int ok) { Files::NoteStored(ticket, ok != 0); }
#endif

std::optional<std::string> Files::ReadFile(const std::string& path, std::string* error) {
  return Read(path, FileKind::Data, error);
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
  if (!sys::FlushAndClose(fd)) {
    error = "could not flush " + tmp + ": " + std::strerror(errno);
    sys::Remove(tmp);
    return false;
  }
  if (!sys::Replace(tmp, path)) {
    error = "could not replace " + path + ": " + std::strerror(errno);
    sys::Remove(tmp);
    return false;
  }
  sys::SyncFolderOf(path);
  sys::PlatformSync(path);
  return true;
}

#ifndef __EMSCRIPTEN__
// Whether this thread is the one that finishes writes in the background: its own writes
// (a job's) finish where they are, and it never waits for itself.
thread_local bool t_committer = false;

// Finishes atomic writes, and runs jobs, on a thread of its own, in the order they were
// handed over. A fixed ring of them: nothing is allocated per write (the names move in),
// and when the ring is full the caller finishes its own.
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
      p.job = nullptr;
      p.tmp.swap(tmp);
      p.path.swap(path);
      count_++;
    }
    wake_.notify_one();
    return true;
  }
  // False when the ring is full or no thread runs: then the caller runs it.
  bool HandJob(void (*job)(void*), void* arg) {
    {
      std::lock_guard lock(mutex_);
      if (!worker_.joinable() || stop_ || count_ == ring_.size()) return false;
      Pending& p = ring_[(head_ + count_) % ring_.size()];
      p.fd = -1;
      p.job = job;
      p.arg = arg;
      p.path.clear();  // no write of any file waits for a job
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
    void (*job)(void*) = nullptr;  // a job to run instead of a write to finish
    void* arg = nullptr;
    std::string tmp, path;
  };
  void Run() {
    t_committer = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || count_ > 0; });
      if (count_ == 0) break;  // stopping, with nothing left
      // Finished in its place in the ring (nobody else touches a slot still counted), so
      // that its names keep their room for the writer that takes the slot next.
      Pending& p = ring_[head_];
      busy_ = true;
      lock.unlock();
      if (p.job) {
        p.job(p.arg);
        p.job = nullptr;
      } else {
        std::string error;
        if (!Finish(p.fd, p.tmp, p.path, error)) LF_ERROR("%s", error.c_str());
      }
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

namespace {
// This thread's folder lock: the handle and how many times it is held.
thread_local int t_lockHandle = -1;
thread_local int t_lockDepth = 0;
}  // namespace

Files::FolderLock::FolderLock(const std::string& folder) {
  if (t_lockDepth > 0) {
    t_lockDepth++;
    held_ = true;
    return;
  }
#ifndef __EMSCRIPTEN__
  // A job waiting for this lock must not be waited for while it is held: it goes first.
  if (!t_committer) Files::FinishWrites();
#endif
  int handle = sys::LockFolder(folder);
  if (handle < 0) {
    LF_WARN("cannot lock %s (%s): storing without waiting for other games", folder.c_str(), std::strerror(errno));
    return;
  }
  t_lockHandle = handle;
  t_lockDepth = 1;
  held_ = true;
}

Files::FolderLock::~FolderLock() {
  if (!held_) return;
  if (--t_lockDepth > 0) return;
  sys::UnlockFolder(t_lockHandle);
  t_lockHandle = -1;
}

Files::AtomicWriter::~AtomicWriter() { Abandon(); }

bool Files::AtomicWriter::Fail(const char* what, const std::string& file) {
  error_ = std::string(what) + " " + file + ": " + std::strerror(errno);
  Abandon();
  return false;
}

void Files::AtomicWriter::Abandon() {
  if (fd_ < 0) return;
  sys::Close(fd_);
  sys::Remove(tmp_);
  fd_ = -1;
}

bool Files::AtomicWriter::Open(const std::string& path) {
  Abandon();
#ifndef __EMSCRIPTEN__
  if (!t_committer) Commits().WaitFor(path);
#endif
  if (path_.capacity() < kNameRoom) path_.reserve(kNameRoom);
  if (tmp_.capacity() < kNameRoom) tmp_.reserve(kNameRoom);
  path_.assign(path);  // into the room the names had
  if (size_t slash = path.find_last_of(fileio::kSeparators); slash != std::string::npos && slash > 0) {
    tmp_.assign(path, 0, slash);
    sys::MakeFolder(tmp_);
  }
  // A name of this process's own, counted up: another game's write, or a leftover of a
  // game killed with this number, never shares it; whatever has the name is left alone.
  static std::atomic<uint32_t> count{0};
  for (int attempt = 0; attempt < 16; attempt++) {
    char tail[48];
    std::snprintf(tail, sizeof tail, ".%ld-%u.tmp", sys::ProcessId(), unsigned(count.fetch_add(1)));
    tmp_.assign(path).append(tail);
    fd_ = sys::CreateNew(tmp_);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) return Fail("cannot write", tmp_);
  return true;
}

bool Files::AtomicWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (!sys::WriteAll(fd_, bytes.data(), bytes.size())) return Fail("could not write", tmp_);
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
  if (!t_committer && Commits().running()) Commits().Wait();
#endif
}

void Files::InBackground(void (*job)(void*), void* arg) {
#ifndef __EMSCRIPTEN__
  if (Commits().HandJob(job, arg)) return;
  FinishWrites();  // a full ring: what was handed first goes first
#endif
  job(arg);
}

bool Files::AtomicWriter::Commit() {
  if (fd_ < 0) return false;
  int fd = fd_;
  fd_ = -1;
#ifndef __EMSCRIPTEN__
  // Under a folder lock the file is replaced before the lock goes, and a job's writes are
  // its own: finished here.
  if (t_lockDepth == 0 && !t_committer && Commits().Hand(fd, tmp_, path_)) return true;
#endif
  return Finish(fd, tmp_, path_, error_);
}

size_t Files::MaxBytes(FileKind kind) {
  switch (kind) {
    case FileKind::Data: return size_t(4) << 20;
    case FileKind::Run: return size_t(32) << 20;  // a day of play packs into far less
    case FileKind::Table: return size_t(1) << 20;
    case FileKind::Prefs: return size_t(1) << 20;
    case FileKind::Image: return size_t(16) << 20;
  }
  return 0;
}

bool Files::ReadInto(const std::string& path, FileKind kind, std::string& out, std::string* error, bool* missing) {
  std::string why;
  sys::Opened got = sys::ReadRegular(path, MaxBytes(kind), out, why);
  if (missing) *missing = got == sys::Opened::Missing;
  if (got == sys::Opened::Ok) return true;
  out.clear();
  if (error) *error = (got == sys::Opened::Missing ? "cannot open " : "cannot read ") + path + ": " + why;
  return false;
}

std::optional<std::string> Files::Read(const std::string& path, FileKind kind, std::string* error, bool* missing) {
  std::string text;
  if (!ReadInto(path, kind, text, error, missing)) return std::nullopt;
  return text;
}

std::optional<std::string> Files::ReadData(std::string_view relative, std::string* error) {
  return Read(DataDir() + "/" + std::string(relative), FileKind::Data, error);
}

std::string Files::SetAside(const std::string& path) {
  for (int n = 1; n <= 1000; n++) {
    std::string aside = path + ".corrupt" + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (sys::RenameNew(path, aside)) return aside;
    if (errno != EEXIST) return "";
  }
  return "";
}

void Files::RemoveLeftovers(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fileio::Path(folder), ec)) {
    std::string name = fileio::Utf8(entry.path().filename());
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() <= kEnd.size() || name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0) continue;
    if (entry.is_directory(ec)) continue;
    // "<name>.<process>-<count>.tmp": left while its game runs. Any other ".tmp" is an
    // older game's fixed name, which no game writes any more.
    std::string_view stem(name.data(), name.size() - kEnd.size());
    size_t dash = stem.find_last_of('-'), dot = stem.find_last_of('.');
    if (dot != std::string_view::npos && dash != std::string_view::npos && dot < dash) {
      long pid = std::strtol(std::string(stem.substr(dot + 1, dash - dot - 1)).c_str(), nullptr, 10);
      if (sys::ProcessAlive(pid)) continue;
    }
    sys::Remove(fileio::Utf8(entry.path()));
  }
}

std::vector<std::string> Files::ListData(std::string_view folder, std::string_view ending) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::path dir = fileio::Path(DataDir()) / fileio::Path(std::string(folder));
  if (std::filesystem::is_directory(dir, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      std::string name = fileio::Utf8(entry.path().filename());
      // A name that leads nowhere (a link to itself, a missing target) is no data file.
      std::error_code bad;
      if (entry.is_regular_file(bad) && name.size() >= ending.size() &&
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
