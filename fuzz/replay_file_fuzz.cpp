// libFuzzer target: the replay reader on any bytes. Every input is tried twice: as it is
// (the checksum turns nearly all of it away) and with its checksum made right, so that
// the fuzzer reaches the fields, the packed stream and the frame decoder behind it. No
// input may crash, hang or read out of bounds; a refusal must say why. An accepted file's
// clock is then run as a playback runs it (restored, a few frames stepped at its frame
// time and time scale) and read as the game reads it, as whole frames, seconds and
// animation frames: no field a reader lets through may overflow a conversion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/action_record.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "runs/packing.h"
#include "runs/replay_file.h"

namespace {

void Try(const std::string& bytes) {
  std::string error;
  auto replay = lf::ReplayFile::Decode(bytes, error);
  if (!replay && error.empty()) std::abort();  // a refusal without a reason
  if (!replay) return;
  // An accepted file decodes to exactly the frames it counts.
  lf::ActionDecoder decoder(replay->actions.data(), replay->actions.size());
  lf::ActionFrame f;
  uint32_t frames = 0;
  while (decoder.Next(f)) frames++;
  if (frames != replay->summary.frames) std::abort();
  lf::Time::Restore(replay->clock);
  lf::Time::SetTimeScale(replay->clock.pendingScale);
  volatile long long sink = 0;
  for (int i = 0; i < 8; i++) {
    lf::Time::BeginFrame(replay->frameTime);
    sink = sink + (long long)(lf::Time::time()) + (long long)(lf::Time::unscaledTime() / replay->frameTime);
    sink = sink + lf::SpriteRenderer::FrameAt(lf::Time::time(), 12, 5);
  }
  sink = sink + int(replay->summary.seconds) + (long long)(replay->clock.timeSum / double(replay->frameTime));
  lf::Time::Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Try(bytes);
  if (size >= 12) {
    uint32_t crc = lf::Crc32(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; i++) bytes[bytes.size() - 4 + size_t(i)] = char(uint8_t(crc >> (8 * i)));
    Try(bytes);
  }
  return 0;
}
