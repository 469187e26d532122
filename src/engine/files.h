#pragma once
// Every file the game reads or writes goes through here. A read takes only a regular file
// (never a device, a pipe or a folder) and no more bytes than its kind of file may hold,
// so a crafted name or a swapped file costs a clear message, not a hang or the memory. A
// write goes to a temporary file of its own (a name no other game or write uses, created
// new, never through a link someone left there), flushed, then renamed over the real name.
// The calls that differ from one system to another live in files.cpp, in a few small
// functions; nothing else in the game calls them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

/// What a file is to the game, and so the most it may hold.
enum class FileKind {
  Data,   ///< a file of the data folder (layers, tables, input script): a few hundred KB at most
  Run,    ///< a recorded game
  Table,  ///< the score table
  Prefs,  ///< the preferences
  Image,  ///< a drawn sheet (a PNG), whose pixel size is checked again before it is decoded
};

class Files {
 public:
  /// The most bytes a file of `kind` may hold.
  static size_t MaxBytes(FileKind kind);
  /// The whole file at `path` if it is a regular file of at most MaxBytes(kind), or nothing
  /// with `error` saying why ("<path>: not a regular file", "... is N bytes, more than a
  /// run file holds"). `missing`, if given, tells a file that does not exist from the rest.
  static std::optional<std::string> Read(const std::string& path, FileKind kind, std::string* error = nullptr,
                                         bool* missing = nullptr);
  /// Read into `out`, which keeps its room (nothing is allocated when it has enough).
  static bool ReadInto(const std::string& path, FileKind kind, std::string& out, std::string* error = nullptr,
                       bool* missing = nullptr);
  /// The folder that game data (layers, weapons, ...) is read from.
  static void SetDataDir(std::string dir);
  static const std::string& dataDir();
  /// The whole file at `relative` below the data folder, or nothing (with `error` set).
  static std::optional<std::string> ReadData(std::string_view relative, std::string* error = nullptr);
  /// A data-sized file by path (Read with FileKind::Data).
  static std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);
  /// Moves a damaged file out of the way as "<path>.corrupt" (or ".corrupt-2", "-3", ...:
  /// an earlier one set aside is never written over). The name it got, or "" if it could not.
  static std::string SetAside(const std::string& path);
  /// Removes the temporary files that games killed in the middle of a write left in
  /// `folder` (a game still running keeps its own).
  static void RemoveLeftovers(const std::string& folder);
  /// Writes `bytes` to `path` atomically (a new temporary file beside it, flushed and
  /// synced, then renamed over it; then the platform's storage is synced, where it has one
  /// of its own, as a browser does), creating the folder if needed: a crash leaves the old file or
  /// the new one, never half of one. False with `error` set if it could not.
  static bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);
  /// WriteAtomic for a file too big to hold at once, written a piece at a time.
  class AtomicWriter;
  /// On: an atomic write's slow end (syncing the file to the disk, the rename, syncing
  /// the folder) is done by a thread of its own, in order, so that saving at a game over
  /// never holds up a frame; the bytes are written before the call returns, and a failure
  /// at the end is logged. Off (the default) waits for all of it. Turning it off, or
  /// FinishWrites, waits for what is under way. (Browsers have no such thread: always off.)
  static void SetBackgroundCommits(bool on);
  static void FinishWrites();
  /// Runs `job(arg)` on that same thread, after the writes handed over before it: a save
  /// that must take a folder's lock (read the file again, merge, write, sync, rename) is
  /// done there whole, so that the frame that asked for it does no disk work. The job's own
  /// atomic writes finish inside it. With no such thread (off, a browser) it runs here, at
  /// once. FinishWrites waits for jobs too. The job owns what `arg` points to until it ends.
  static void InBackground(void (*job)(void*), void* arg);
  /// Holds the lock of a folder the game stores in (its ".lock" file) for as long as it
  /// lives: two games on one folder take turns to read a file, merge and replace it, so
  /// that neither writes over what the other stored in between. Waits for the other game.
  /// Taken again by the same thread while held, it just counts. While this thread holds
  /// one, its atomic writes finish before they return (the rename inside the lock). Taken
  /// by the game's thread, it first lets the background thread finish what it was handed
  /// (its jobs take folder locks too, and were asked for first).
  class FolderLock;
  /// Names of the files in a data sub-folder with the given ending, sorted. Folders only
  /// exist on desktop systems; elsewhere an index file "<folder>/index.txt" lists them.
  static std::vector<std::string> ListData(std::string_view folder, std::string_view ending);

  /// Saves as the platform's own storage confirms them. A browser keeps the game's folder
  /// in memory and copies it to IndexedDB after each write, which answers later: a save is
  /// stored only once that copy is confirmed. A desktop's disk has it when the write returns.
  /// The number of the last write handed to the platform's storage (0: none yet).
  static uint32_t StoreTicket();
  /// Every write up to `ticket` is in the platform's storage.
  static bool Stored(uint32_t ticket);
  /// The last copy that was to hold `ticket` was refused (the storage full or blocked); the
  /// next save's copy carries it again.
  static bool StoreRefused(uint32_t ticket);
  /// The platform's answer to a copy that holds every write up to `ticket`.
  static void NoteStored(uint32_t ticket, bool ok);
};

class Files::FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  /// Whether the lock is held (false when the folder has no lock file to be had: then the
  /// game goes on unlocked, as it would alone).
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

/// Open makes the temporary file beside `path` (and the folder if needed): named
/// "<path>.<process>-<count>.tmp" and created new, so that two games, or two writes, never
/// share one, and a link of that name is never followed. Write appends,
/// Commit flushes, syncs and renames it over `path`. A writer given up before Commit, or
/// after a failure, removes its temporary file; the old file, if any, stays as it was.
class Files::AtomicWriter {
 public:
  AtomicWriter() = default;
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  bool Open(const std::string& path);
  bool Write(std::string_view bytes);
  bool Commit();
  /// What went wrong ("cannot write <file>: <reason>"), after a false.
  const std::string& error() const { return error_; }

 private:
  bool Fail(const char* what, const std::string& file);
  void Abandon();
  std::string path_, tmp_, error_;
  int fd_ = -1;
};

}  // namespace lf
