#pragma once
// Game data is read through SDL's file abstraction, so the same code reads from a
// folder, an Android package or a browser's virtual file system.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

class Files {
 public:
  /// The folder that game data (layers, weapons, ...) is read from.
  static void SetDataDir(std::string dir);
  static const std::string& dataDir();
  /// The whole file at `relative` below the data folder, or nothing (with `error` set).
  static std::optional<std::string> ReadData(std::string_view relative, std::string* error = nullptr);
  /// Any file by path, through the same layer.
  static std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr);
  /// Writes `bytes` to `path` atomically (a temporary file beside it, flushed and synced,
  /// then renamed over it), creating the folder if needed: a crash leaves the old file or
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
  /// Names of the files in a data sub-folder with the given ending, sorted. Folders only
  /// exist on desktop systems; elsewhere an index file "<folder>/index.txt" lists them.
  static std::vector<std::string> ListData(std::string_view folder, std::string_view ending);
};

/// Open makes the temporary file beside `path` (and the folder if needed), Write appends,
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
