#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files.h"
#include "runs/packing.h"
#include "runs/replay_file.h"

namespace lf {

inline constexpr uint64_t kNameHashStart = 1469598103934665603ull;
inline constexpr uint64_t kNameHashPrime = 1099511628211ull;

// The input of the game being recorded, packed as the game reads it and written out to
// a file a block at a time, so that a game of any length (the autopilot plays for hours)
// holds no more than the packer's model and a block in memory. The run file is made from
// it when the game ends: the file's head, the packed stream copied over, the CRC. The
// file is removed from its folder as soon as it is open, so a crash leaves nothing behind
// and two games sharing a data folder never meet in it.
class Spool {
 public:
  static constexpr size_t kBlock = 64 * 1024;

  void Configure(const std::string& runsFolder);

  // A new recording; the name hash starts from the game's seed and first frame.
  void Begin(uint64_t seed, uint64_t frame);

  // The bytes of the frame just recorded, the `frames`-th of the game.
  void Put(const std::vector<uint8_t>& bytes, uint32_t frames);

  uint64_t nameHash() const { return hash_; }

  // Ends the recording and writes the run file at `path` for `run` (its head: no actions).
  // False with `error` set when the recording was lost or the file could not be written.
  bool Save(const std::string& path, const ReplayFile& run, std::string& error);

  void Close();

 private:
  // The recording cannot go on: said once, and the game's run is saved without a replay.
  void Lose(std::string why);

  bool WriteOut();

  std::string folder_, path_, lost_;
  std::string head_;            // the run file's head, made at each save in kept room
  Files::AtomicWriter writer_;  // the run file's writer, whose names keep their room
  std::vector<char> buffer_;
  Packer packer_;
  int fd_ = -1;
  uint64_t written_ = 0;  // packed bytes in the file
  uint64_t hash_ = kNameHashStart;
};

}  // namespace lf
