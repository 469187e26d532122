#pragma once
// A recorded game: what it needs to be played again (the game's version, the seed, the
// frame time, the clock at its start, the launch options that change the rules, the best
// score it was measured against) and the input it read, one frame per logic frame, plus
// what came of it (score, frames, time, layers, kills, weapon, what ended it), so that a
// playback can tell whether it played the same game and the score table can list it.
//
// The file: the bytes "LFRUN" 0x1A, a format number, the fields, the input stream
// (delta-encoded, then range-coded), and a CRC-32 of everything before it, so that a file
// damaged or cut short anywhere is refused with a clear message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time.h"

namespace lf {

/// What came of a game.
struct RunSummary {
  int score = 0;
  uint32_t frames = 0;  ///< logic frames recorded
  float seconds = 0;    ///< game time survived
  int layers = 0;       ///< layers that became active
  int kills = 0;        ///< rewarded kills
  std::string weapon;   ///< the weapon held at the end ("BasicGun", "Laser", ...)
  std::string cause;    ///< the kind that dealt the killing damage ("Shotgunner", "Pit"); "" if none
  bool died = false;    ///< false: the player left the game
};

struct ReplayFile {
  static constexpr uint16_t kFormat = 3;  // 2: the clock's double sums; 3: who drove
  /// The oldest format still read: its files do not say who drove (autopilot reads false).
  static constexpr uint16_t kOldestFormat = 2;
  /// The most a file holds: a day of frames at 60 a second, and the input stream's bytes
  /// (far beyond any game; small enough to refuse nonsense sizes before allocating).
  static constexpr uint32_t kMaxFrames = 60u * 60u * 60u * 24u;
  static constexpr uint32_t kMaxStream = 64u << 20;

  std::string version;  ///< the game's version that recorded it
  uint64_t seed = 0;
  float frameTime = 1.0f / 60.0f;
  Time::State clock;  ///< the clock when the game scene was built
  int levelsBetweenBosses = -1;
  std::string give;  ///< the --give weapon, if any
  /// The game's autopilot drove (--bot), at this skill (0 to 1): a run for show, not a player's.
  bool autopilot = false;
  float botSkill = 0;
  uint16_t format = kFormat;  ///< the format the file was read from
  std::string daily;          ///< "YYYY-MM-DD" for a daily challenge, else ""
  std::string playedAt;       ///< UTC, "YYYY-MM-DD HH:MM:SS" (to the minute in older runs)
  bool hadBest = false;       ///< a best score was stored when the game started
  int best = 0;               ///< and its value
  /// The settings that change what a game shows or does (screen shake, reduced flashing,
  /// ...), as they were: kind 0 unset, 1 int, 2 float.
  struct Setting {
    std::string key;
    uint8_t kind = 0;
    int i = 0;
    float f = 0;
  };
  std::vector<Setting> settings;
  RunSummary summary;
  std::vector<uint32_t> layerFrames;  ///< the frame (from 0) at which each layer became active
  std::vector<uint8_t> actions;       ///< the input stream (see ActionEncoder), uncompressed

  /// The file's bytes.
  std::string Encode() const;
  /// The file's bytes up to its input stream, for a stream of `rawSize` bytes packed into
  /// `packedSize` (see Packer): the file is these, the packed stream, then the CRC-32 of
  /// everything before it, so a recording kept outside `actions` is written a piece at a time.
  std::string EncodeHead(uint32_t rawSize, uint32_t packedSize) const;
  /// The same head written into `out` (replaced; it keeps its room).
  void EncodeHead(uint32_t rawSize, uint32_t packedSize, std::string& out) const;
  /// Reads a file's bytes. A damaged or truncated file, or one of another format, gives
  /// nothing and a message saying so; the version is read but not judged here.
  static std::optional<ReplayFile> Decode(std::string_view bytes, std::string& error);
};

}  // namespace lf
