// The replay file and its input stream: what is written reads back exactly, and a file
// cut short or damaged anywhere is refused with a message instead of playing nonsense.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/input/action_record.h"
#include "runs/replay_file.h"

namespace lf {
namespace {

// Checks the input stream and the replay file around it, first by round trip and then by spoiling
// them. SampleFrames feeds an encoder, whose bytes and frame count go into the file that Sample
// builds. The refusal tests cut, flip or alter such a file and expect Decode to return nothing and
// to fill in the error text. Each altered file starts from a fresh Sample or a fresh copy of its
// bytes, so one change never carries over into the next case.
ActionFrame Sticks(float lx, float ly, float rx, float ry) {
  ActionFrame f;
  f.axes[0] = lx, f.axes[1] = ly, f.axes[2] = rx, f.axes[3] = ry;
  return f;
}

// A small game's worth of frames that uses every kind of change the stream knows.
std::vector<ActionFrame> SampleFrames() {
  std::vector<ActionFrame> frames;
  frames.push_back({});
  frames.push_back(Sticks(1, 0, 0, 0));
  frames.push_back(Sticks(1, 0, 0, 0));                            // nothing changed
  // Whole multiples of 1/4096: 0.5 is 2048 steps and -0.25 is -1024.
  frames.push_back(Sticks(0.5f, -0.25f, 1.0f / 4096, -1));         // on the grid
  frames.push_back(Sticks(0.7f, 0.70710677f, 0.1f, -0.3333333f));  // off it: whole floats
  ActionFrame buttons = Sticks(0.7f, 0.70710677f, 0, 0);
  buttons.axes[5] = 1;
  buttons.held = 1u << 5;
  // Bit 23 is down without being held, so the two masks differ and neither can be rebuilt from the
  // other.
  buttons.down = 1u << 5 | 1u << 23;
  buttons.flags = ActionFrame::kAnyDown | ActionFrame::kPointerPressed;
  buttons.controllers = 2;
  buttons.pointer = {412.5f, 96.25f};
  frames.push_back(buttons);
  // Built from a default frame, so the buttons, flags, controllers and pointer set just above all
  // go back to their defaults, and the stream has to carry that too.
  frames.push_back(Sticks(-1, -1, 0, 0));
  // Small steady steps: from one frame to the next the left stick moves by 1/256, which is
  // 16/4096, on both axes, and the last axis by 1/4096.
  for (int i = 0; i < 50; i++) frames.push_back(Sticks(float(i) / 256, 1 - float(i) / 256, 0, float(-i) / 4096));
  return frames;
}

TEST(ActionStream, FramesReadBackBitForBit) {
  ActionEncoder encoder;
  std::vector<ActionFrame> frames = SampleFrames();
  for (const ActionFrame& f : frames) encoder.Append(f);
  EXPECT_EQ(encoder.frames(), frames.size());
  // Taken after the last Append, since the decoder gets a bare pointer and a growing buffer may
  // move.
  ActionDecoder decoder(encoder.bytes().data(), encoder.bytes().size());
  ActionFrame f;
  for (size_t i = 0; i < frames.size(); i++) {
    ASSERT_TRUE(decoder.Next(f)) << "frame " << i << ": " << decoder.error();
    EXPECT_TRUE(f == frames[i]) << "frame " << i;
  }
  // Next returns false at the end of the stream as well as on damage; the empty error is what
  // tells a clean end apart.
  EXPECT_FALSE(decoder.Next(f));
  EXPECT_TRUE(decoder.error().empty());
}

TEST(ActionStream, AnUnchangedFrameTakesOneByteAndAGridStepTwoMore) {
  ActionEncoder encoder;
  encoder.Append(Sticks(0.5f, 0, 0, 0));
  // Measured after the first frame, so the cost of leaving the start state is not counted below.
  size_t first = encoder.bytes().size();
  encoder.Append(Sticks(0.5f, 0, 0, 0));
  EXPECT_EQ(encoder.bytes().size(), first + 1);
  encoder.Append(Sticks(0.5f + 1.0f / 256, 0, 0, 0));
  // The size before this frame was first + 1, so the step may add four bytes at most.
  EXPECT_LE(encoder.bytes().size(), first + 1 + 4);  // header, mask, one small step
}

ReplayFile Sample() {
  ReplayFile r;
  r.version = "test-1";
  r.seed = 0x123456789abcdefull;
  r.frameTime = 1.0f / 60;
  r.clock.time = 37.25f;
  r.clock.unscaledTime = 40.5f;
  r.clock.frame = 2430;
  r.levelsBetweenBosses = 2;
  r.give = "Laser";
  r.autopilot = true;
  r.botSkill = 0.25f;
  r.daily = "2026-01-05";
  r.playedAt = "2026-01-05 13:37";
  r.hadBest = true;
  r.best = 12345;
  r.summary = {4321, 0, 61.5f, 2, 17, "MachineGun", "DoomGuyController", true};
  // In rising order, as Decode refuses a list that goes backwards, such as {40, 3}.
  r.layerFrames = {0, 3060};
  ActionEncoder encoder;
  for (const ActionFrame& f : SampleFrames()) encoder.Append(f);
  r.actions = encoder.bytes();
  // Set once the encoder has run, replacing the 0 given above: 57, seven frames written out and
  // fifty from the loop. Decode refuses a file whose count differs from its stream.
  r.summary.frames = encoder.frames();
  return r;
}

TEST(ReplayFile, ReadsBackWhatWasWritten) {
  ReplayFile r = Sample();
  std::string error;
  auto back = ReplayFile::Decode(r.Encode(), error);
  // An ASSERT, since every check below reads through the result. The floats are then compared
  // without a tolerance, because they have to come back exactly.
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->version, r.version);
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->frameTime, r.frameTime);
  EXPECT_EQ(back->clock.time, r.clock.time);
  EXPECT_EQ(back->clock.unscaledTime, r.clock.unscaledTime);
  EXPECT_EQ(back->clock.frame, r.clock.frame);
  EXPECT_EQ(back->levelsBetweenBosses, 2);
  EXPECT_EQ(back->give, "Laser");
  EXPECT_TRUE(back->autopilot);
  EXPECT_EQ(back->botSkill, 0.25f);
  EXPECT_EQ(back->daily, "2026-01-05");
  EXPECT_EQ(back->playedAt, r.playedAt);
  EXPECT_TRUE(back->hadBest);
  EXPECT_EQ(back->best, 12345);
  EXPECT_EQ(back->summary.score, 4321);
  EXPECT_EQ(back->summary.frames, r.summary.frames);
  EXPECT_EQ(back->summary.kills, 17);
  EXPECT_EQ(back->summary.weapon, "MachineGun");
  EXPECT_EQ(back->summary.cause, "DoomGuyController");
  EXPECT_TRUE(back->summary.died);
  EXPECT_EQ(back->layerFrames, r.layerFrames);
  EXPECT_EQ(back->actions, r.actions);
}

TEST(ReplayFile, EveryCutIsRefusedWithAMessage) {
  std::string bytes = Sample().Encode();
  // From nothing at all up to one byte short; the full length is left out because it must decode.
  for (size_t n = 0; n < bytes.size(); n++) {
    // Fresh for each cut, so a message from the previous one cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(ReplayFile::Decode(std::string_view(bytes).substr(0, n), error)) << "cut at " << n;
    EXPECT_FALSE(error.empty()) << "cut at " << n;
  }
}

TEST(ReplayFile, EveryDamagedByteIsRefusedWithAMessage) {
  std::string bytes = Sample().Encode();
  for (size_t i = 0; i < bytes.size(); i++)
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xff)}) {
      std::string damaged = bytes;
      // None of the three masks is zero, so the byte always changes: its lowest bit, its highest
      // bit, or all eight.
      damaged[i] = char(uint8_t(damaged[i]) ^ flip);
      std::string error;
      EXPECT_FALSE(ReplayFile::Decode(damaged, error)) << "byte " << i << " ^ " << int(flip);
      EXPECT_FALSE(error.empty());
    }
}

// A file to refuse and a piece of the message it must give. The name becomes part of the test's
// name, so it has to be unique and made of letters and digits.
struct BadFile {
  const char* name;
  std::string bytes;
  const char* says;
};

std::string WithAnotherFormat() {
  std::string b = Sample().Encode();
  // Bytes 0 to 5 hold the magic and byte 6 starts the format number. The checksum is not made
  // again, yet the case expects the message about the format, so the format has to be judged
  // before the checksum.
  b[6] = 9;
  return b;
}

class ReplayFileRefuses : public testing::TestWithParam<BadFile> {};

TEST_P(ReplayFileRefuses, SayingWhy) {
  std::string error;
  EXPECT_FALSE(ReplayFile::Decode(GetParam().bytes, error));
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// The cases follow the order of the checks: without the magic a file is no replay at all, while
// the magic and the right format with nothing behind them count as damage.
INSTANTIATE_TEST_SUITE_P(Cases, ReplayFileRefuses,
                         testing::Values(BadFile{"Empty", "", "not a Layerfall replay"},
                                         BadFile{"SomethingElse", "{\"ints\": {}}\n", "not a Layerfall replay"},
                                         BadFile{"MagicOnly",
                                                 std::string("LFRUN\x1a", 6) + char(ReplayFile::kFormat) + '\0',
                                                 "damaged or cut short"},
                                         BadFile{"AnotherFormat", WithAnotherFormat(), "another file format"},
                                         BadFile{"HalfAFile", Sample().Encode().substr(0, 60), "damaged or cut short"}),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A stream that decodes to more or fewer frames than the summary counts is refused too,
// even with a sound checksum (a writer's fault, not the disk's).
TEST(ReplayFile, AFrameCountThatDisagreesWithTheStreamIsRefused) {
  ReplayFile r = Sample();
  // 58 in the summary against 57 in the stream. Encode runs after the change, so the bytes agree
  // with each other and only decoding the stream shows the difference.
  r.summary.frames += 1;
  std::string error;
  EXPECT_FALSE(ReplayFile::Decode(r.Encode(), error));
  EXPECT_NE(error.find("frames"), std::string::npos) << error;
}

// A run from a stranger: every field well formed and the checksum right, but one field
// holds what no game writes. Each is refused before anything is built from it, naming the field.
TEST(ReplayFile, FieldsOutOfRangeAreRefusedByName) {
  struct Case {
    const char* field;
    // A plain function pointer, so the lambdas below cannot capture anything; each changes its
    // field through the argument.
    void (*spoil)(ReplayFile&);
  } cases[] = {
      {"the clock's time scale", [](ReplayFile& r) { r.clock.scale = 1e30f; }},
      {"the clock's time scale", [](ReplayFile& r) { r.clock.scale = -1; }},
      {"the clock's next time scale", [](ReplayFile& r) { r.clock.pendingScale = 1e30f; }},
      {"the frame time", [](ReplayFile& r) { r.frameTime = 0; }},
      {"the frame time", [](ReplayFile& r) { r.frameTime = 2; }},
      {"the clock's frame time", [](ReplayFile& r) { r.clock.fixedDelta = 0; }},
      {"the clock's time", [](ReplayFile& r) { r.clock.timeSum = 1e308; }},
      {"the clock's unscaled time", [](ReplayFile& r) { r.clock.unscaledSum = -5; }},
      {"the clock's reading", [](ReplayFile& r) { r.clock.time = -1; }},
      {"the clock's last frame time", [](ReplayFile& r) { r.clock.unscaledDeltaTime = 1e20f; }},
      {"the layers between bosses", [](ReplayFile& r) { r.levelsBetweenBosses = -7; }},
      {"the autopilot's skill", [](ReplayFile& r) { r.botSkill = 3; }},
      {"the daily challenge's date", [](ReplayFile& r) { r.daily = "2026-02-30"; }},
      {"the best score", [](ReplayFile& r) { r.best = -1; }},
      {"the score", [](ReplayFile& r) { r.summary.score = -2093643161; }},
      {"the time survived", [](ReplayFile& r) { r.summary.seconds = -1; }},
      {"the kills", [](ReplayFile& r) { r.summary.kills = -1; }},
      {"a layer's frame",
       [](ReplayFile& r) {
         // The second layer would start before the first, 3 after 40.
         r.layerFrames = {40, 3};
       }},
  };
  for (const Case& c : cases) {
    // A new sample for each case, so that exactly one field is wrong and the message can only be
    // about that one.
    ReplayFile r = Sample();
    c.spoil(r);
    std::string error;
    EXPECT_FALSE(ReplayFile::Decode(r.Encode(), error)) << c.field;
    // The field has to follow the prefix directly, so its name turning up elsewhere in the message
    // is not enough.
    EXPECT_NE(error.find(std::string("cannot be played: ") + c.field), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace lf
