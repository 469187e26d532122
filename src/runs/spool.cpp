/*
 * Packs each frame's input into a scratch file, then builds the run file from it when the game
 * ends. The methods share `fd_`: while it is below zero nothing is being recorded, so Put does
 * nothing and Save fails. Configure comes first, then for each game Begin, a Put per frame and one
 * Save, which ends the recording whether or not it succeeds.
 */
#include "runs/spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/file_io.h"
#include "engine/log.h"

namespace lf {

void Spool::Configure(const std::string& runsFolder) {
  Close();
  folder_ = runsFolder;
  path_ = runsFolder + "/.recording-" + std::to_string(fileio::ProcessId());
  buffer_.resize(kBlock);
  head_.reserve(1024);
  packer_.out().reserve(2 * kBlock);
  lost_.reserve(256);
}

void Spool::Begin(uint64_t seed, uint64_t frame) {
  Close();
  packer_.Restart();
  lost_.clear();
  written_ = 0;
  hash_ = kNameHashStart;
  auto mix = [this](uint64_t v) {
    // Low byte first whatever the machine's byte order: 0x0102 feeds 02, 01, then six zeros.
    for (int i = 0; i < 8; i++) hash_ = (hash_ ^ ((v >> (8 * i)) & 0xff)) * kNameHashPrime;
  };
  mix(seed);
  mix(frame);
  // Made new (never through a link of that name) and gone with the game however it ends:
  // the recording lives only as long as the game.
  fd_ = fileio::OpenScratch(path_);
  // Only a missing folder earns a second try; `ec` goes unread because the reopening reports the
  // failure.
  if (fd_ < 0 && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(fileio::Path(folder_), ec);
    fd_ = fileio::OpenScratch(path_);
  }
  if (fd_ < 0) return Lose(std::string("cannot write ") + path_ + ": " + std::strerror(errno));
}

void Spool::Put(const std::vector<uint8_t>& bytes, uint32_t frames) {
  if (fd_ < 0) return;
  if (frames > ReplayFile::kMaxFrames || packer_.bytesIn() + bytes.size() > ReplayFile::kMaxStream)
    return Lose("the game is longer than a replay holds (a day of play)");
  for (uint8_t b : bytes) {
    packer_.Put(b);
    hash_ = (hash_ ^ b) * kNameHashPrime;
  }
  // Looked at once a frame, so the output can pass kBlock by one frame's bytes; the two blocks
  // reserved in Configure leave room for that.
  if (packer_.out().size() >= kBlock) WriteOut();
}

bool Spool::Save(const std::string& path, const ReplayFile& run, std::string& error) {
  if (fd_ < 0) {
    error = lost_.empty() ? std::string("nothing was recorded") : lost_;
    return false;
  }
  packer_.Finish();
  if (!WriteOut()) {
    error = lost_;
    return false;
  }
  std::string& head = head_;
  // The head holds both sizes, so it has to wait for Finish and the last WriteOut.
  run.EncodeHead(uint32_t(packer_.bytesIn()), uint32_t(written_), head);
  uint32_t crc = Crc32(head.data(), head.size());
  Files::AtomicWriter& file = writer_;
  bool ok = file.Open(path) && file.Write(head);
  // 150000 packed bytes are read as 65536, 65536 and 18928; a short read only moves `at` by what
  // came.
  for (uint64_t at = 0; ok && at < written_;) {
    long n = fileio::ReadAt(fd_, buffer_.data(), size_t(std::min<uint64_t>(kBlock, written_ - at)), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("could not read the recording back: ") + (n < 0 ? std::strerror(errno) : "cut short");
      Close();
      return false;
    }
    crc = Crc32(buffer_.data(), size_t(n), crc);
    ok = file.Write(std::string_view(buffer_.data(), size_t(n)));
    at += uint64_t(n);
  }
  // Low byte first: 0x11223344 is stored as 44 33 22 11.
  const char tail[4] = {char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24)};
  ok = ok && file.Write(std::string_view(tail, 4)) && file.Commit();
  if (!ok) error = file.error();
  Close();
  return ok;
}

void Spool::Close() {
  if (fd_ >= 0) fileio::Close(fd_);
  fd_ = -1;
}

// The reason stays in `lost_` for Save to report, until the next Begin clears it.
void Spool::Lose(std::string why) {
  Close();
  lost_ = std::move(why);
  LF_ERROR("the run cannot be recorded: %s", lost_.c_str());
}

bool Spool::WriteOut() {
  std::string& out = packer_.out();
  size_t done = 0;
  while (done < out.size()) {
    long n = fileio::Write(fd_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Lose(std::string("could not write the recording: ") + std::strerror(errno));
      return false;
    }
    done += size_t(n);
  }
  written_ += done;
  out.clear();
  return true;
}

}  // namespace lf
