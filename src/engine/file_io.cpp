/*
 * Carries out file work on UTF-8 paths twice over, once on the Windows wide-character calls and
 * once on POSIX, with the preprocessor choosing one set. Both work on plain int descriptors and
 * report failure through the return value, with the reason in errno; on Windows, system errors are
 * translated into errno for this. A caller can make a new file, write it, sync it, close it and
 * then rename it over the old one, so that a reader finds either the old contents or the new. The
 * last two functions, shared by both builds, convert between UTF-8 strings and std::filesystem
 * paths.
 */
#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lf::fileio {

#ifdef _WIN32

namespace {
// The system's wide characters for a UTF-8 path, in one of two strings per thread that
// keep their room (a rename needs both at once).
const wchar_t* Wide(const std::string& utf8, int slot = 0) {
  // The returned pointer lasts until the next call with the same slot on the same thread, so two
  // paths needed together must take different slots.
  static thread_local std::wstring buffers[2];
  std::wstring& w = buffers[slot];
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  w.resize(size_t(n));
  // The length is passed explicitly, so n counts no terminator; the wstring supplies its own. An
  // empty path gives n = 0 and an empty string.
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
  return w.c_str();
}

// Must run right after the failed call, before another system call can change the last error.
// Codes not listed become EIO.
void ErrnoFromSystem() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: errno = EACCES; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
  }
}
}  // namespace

int OpenRead(const std::string& path) { return _wopen(Wide(path), _O_RDONLY | _O_BINARY); }
int CreateNew(const std::string& path) {
  // _O_EXCL makes the open fail when the name already exists, so an existing file is never
  // truncated or written here.
  return _wopen(Wide(path), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int OpenLock(const std::string& path) {
  return _wopen(Wide(path), _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int OpenScratch(const std::string& path) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) {
    ErrnoFromSystem();
    return -1;
  }
  const size_t slash = path.find_last_of(kSeparators);
  // Only the part after the last separator is kept, put straight after the temp folder, whose path
  // ends in a backslash. With the last separator at index 5, the name starts at index 6.
  std::wstring scratch = std::wstring(folder) + Wide(slash == std::string::npos ? path : path.substr(slash + 1));
  _wremove(scratch.c_str());  // a leftover of an earlier process of this number
  // _O_TEMPORARY has the system delete the file when its last descriptor closes.
  return _wopen(scratch.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY | _O_SHORT_LIVED,
                _S_IREAD | _S_IWRITE);
}
std::FILE* OpenStream(const std::string& path, const char* mode) {
  wchar_t wideMode[8] = {};
  // Copies at most 7 characters, so the zero-filled array stays terminated.
  for (size_t i = 0; i + 1 < std::size(wideMode) && mode[i]; i++) wideMode[i] = wchar_t(mode[i]);
  return _wfopen(Wide(path), wideMode);
}
long Read(int fd, void* buffer, size_t bytes) {
  // _read returns an int, so one call is capped at 1 GiB: a 3 GiB request yields at most 1 GiB,
  // and the caller has to loop for the rest.
  return _read(fd, buffer, unsigned(bytes > 0x40000000 ? 0x40000000 : bytes));
}
long Write(int fd, const void* bytes, size_t count) {
  return _write(fd, bytes, unsigned(count > 0x40000000 ? 0x40000000 : count));
}
long ReadAt(int fd, void* buffer, size_t bytes, uint64_t offset) {
  // Moves the descriptor's own position and puts it back afterwards, so no other thread may use
  // this descriptor meanwhile.
  const int64_t was = _lseeki64(fd, 0, SEEK_CUR);
  if (was < 0 || _lseeki64(fd, static_cast<int64_t>(offset), SEEK_SET) < 0) return -1;
  const long n = Read(fd, buffer, bytes);
  // The seek back may overwrite errno, so the read's own error is kept across it.
  const int lost = errno;
  _lseeki64(fd, was, SEEK_SET);
  errno = lost;
  return n;
}
int Close(int fd) { return _close(fd); }
bool Sync(int fd) {
  const HANDLE h = HANDLE(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return false;
  if (FlushFileBuffers(h)) return true;
  ErrnoFromSystem();
  return false;
}
bool Replace(const std::string& from, const std::string& to) {
  // Write-through: the call returns once the rename is on the disk.
  if (MoveFileExW(Wide(from, 0), Wide(to, 1), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  ErrnoFromSystem();
  return false;
}
bool RenameNew(const std::string& from, const std::string& to) {
  if (MoveFileExW(Wide(from, 0), Wide(to, 1), MOVEFILE_WRITE_THROUGH)) return true;
  // Taken before the translation, which has no case for an existing target and would leave EIO;
  // the caller gets EEXIST instead.
  const DWORD lost = GetLastError();
  ErrnoFromSystem();
  if (lost == ERROR_ALREADY_EXISTS || lost == ERROR_FILE_EXISTS) errno = EEXIST;
  return false;
}
// A file that is already gone counts as removed.
bool Remove(const std::string& path) { return _wremove(Wide(path)) == 0 || errno == ENOENT; }
bool MakeFolder(const std::string& path) {
  if (_wmkdir(Wide(path)) == 0) return true;
  if (errno != EEXIST) return false;
  if (IsFolder(path)) return true;
  // The name is taken by something other than a folder. Set after IsFolder, whose own calls may
  // change errno.
  errno = ENOTDIR;
  return false;
}
bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }
long ProcessId() { return long(_getpid()); }

#else

int OpenRead(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
int CreateNew(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}
// Creates the file if missing and keeps its contents otherwise; opening it takes no lock yet.
int OpenLock(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644); }
int OpenScratch(const std::string& path) {
  // Made new, never through a link of that name (a leftover of this process number is
  // removed first), and unlinked at once.
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // The nameless file lives on until its descriptor is closed.
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}
std::FILE* OpenStream(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }
long Read(int fd, void* buffer, size_t bytes) { return long(::read(fd, buffer, bytes)); }
long Write(int fd, const void* bytes, size_t count) { return long(::write(fd, bytes, count)); }
long ReadAt(int fd, void* buffer, size_t bytes, uint64_t offset) {
  // pread leaves the descriptor's position alone, so no seek back is needed.
  return long(::pread(fd, buffer, bytes, off_t(offset)));
}
int Close(int fd) { return ::close(fd); }
bool Sync(int fd) { return ::fsync(fd) == 0; }
bool Replace(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  // The rename lives in the folder: a power cut could undo it until the folder is synced.
  // (Its name on the stack: a save at a game over allocates nothing.)
  char folder[4096] = ".";
  if (size_t slash = to.find_last_of('/'); slash != std::string::npos && slash + 1 < sizeof folder) {
    // Keeps the slash, so a file directly under the root gives "/". For "saves/a.dat" the slash is
    // at 5: six bytes are copied and the terminator goes to index 6.
    std::memcpy(folder, to.data(), slash + 1);
    folder[slash + 1] = 0;
  }
  if (int dfd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // True reports the rename, which has already happened, whatever came of the folder sync.
  return true;
}
bool Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }
bool MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  if (errno != EEXIST) return false;
  if (IsFolder(path)) return true;
  errno = ENOTDIR;
  return false;
}
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
long ProcessId() { return long(::getpid()); }

#endif

std::filesystem::path Path(const std::string& utf8) {
#ifdef _WIN32
  // The char8_t string marks the bytes as UTF-8; a plain std::string would be read in the system's
  // code page.
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
#else
  return std::filesystem::path(utf8);
#endif
}

std::string Utf8(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string u = path.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
#else
  return path.string();
#endif
}

}  // namespace lf::fileio
