#pragma once
// The few calls the game makes of the operating system's files, each in one place with a
// form for POSIX systems and one for Windows, so that no other code needs to know which it
// runs on. Paths are UTF-8 everywhere in the game (on Windows they are turned into the
// system's wide characters here); every file is binary (no line-end or end-of-file
// translation); a failure leaves errno set, so std::strerror says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace lf::fileio {

/// What separates a path's folders: Windows takes its own backslash as well as '/'.
#ifdef _WIN32
inline constexpr const char* kSeparators = "/\\";
#else
inline constexpr const char* kSeparators = "/";
#endif

/// An open file for reading; -1 with errno set when it cannot be opened (ENOENT: none).
int OpenRead(const std::string& path);
/// A new file at `path` for writing; -1 with errno set if anything (a link included) has the name.
int CreateNew(const std::string& path);
/// The file at `path` (made if missing) for reading and writing, to hold a lock on.
int OpenLock(const std::string& path);
/// A scratch file for reading and writing that nobody else sees and that goes away with
/// the process, however it ends: made at `path` and removed at once on POSIX systems; on
/// Windows, which cannot remove an open file, made under the name of `path` in the user's
/// temporary folder and removed by the system when it is closed.
int OpenScratch(const std::string& path);
/// A C library stream on `path` (mode as fopen's; add "b" for bytes as they are).
std::FILE* OpenStream(const std::string& path, const char* mode);
/// read, write and close of the C library, for any of the above.
long Read(int fd, void* buffer, size_t bytes);
long Write(int fd, const void* bytes, size_t count);
/// Reads up to `bytes` at `offset` without moving the file's position.
long ReadAt(int fd, void* buffer, size_t bytes, uint64_t offset);
int Close(int fd);
/// The file's bytes on the disk, not only in the system's cache.
bool Sync(int fd);
/// Renames `from` over `to` in one step (the old `to` or the new one, never neither), and
/// makes the rename itself last. Both files must be closed (Windows cannot rename open ones).
bool Replace(const std::string& from, const std::string& to);
/// Renames `from` to `to` only if nothing has that name (errno EEXIST when something has).
/// Windows only: POSIX systems do it with a link (Files).
bool RenameNew(const std::string& from, const std::string& to);
/// Removes a (closed) file; true when it is gone.
bool Remove(const std::string& path);
/// Makes one folder; true when it exists as a folder afterwards.
bool MakeFolder(const std::string& path);
bool IsFolder(const std::string& path);
bool Exists(const std::string& path);
/// The path for the standard library's file system calls, from UTF-8.
std::filesystem::path Path(const std::string& utf8);
/// A path from the standard library as UTF-8.
std::string Utf8(const std::filesystem::path& path);
/// This process's number, for names no other running game uses.
long ProcessId();

}  // namespace lf::fileio
