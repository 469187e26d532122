/*
 * Packs bytes with an adaptive binary range coder and unpacks them again, and computes CRC-32
 * checksums. Packer and Unpack walk the same bit tree, picked by the previous byte, and Encoder
 * and Decoder adjust the probabilities in the same way after each bit. No table is stored with the
 * data, so a change to one side's arithmetic, starting values or order must be made on the other
 * too.
 */
#include "runs/packing.h"

#include <array>
#include <memory>

namespace lf {

namespace {

constexpr int kBits = 11;  // probabilities in 1/2048
constexpr uint16_t kHalf = 1 << (kBits - 1);
constexpr int kMove = 5;  // how fast a probability follows what it sees
constexpr uint32_t kTop = 1u << 24;

// One probability per node of a byte's bit tree (255 nodes, index 1..255), per context.
struct Model {
  // One row of 256 slots for each previous byte, 128 KiB in all; slot 0 of a row is unused.
  std::unique_ptr<uint16_t[]> p{new uint16_t[256 * 256]};
  Model() {
    for (size_t i = 0; i < 256 * 256; i++) p[i] = kHalf;
  }
  uint16_t* For(uint8_t context) { return &p[size_t(context) * 256]; }
};

class Encoder {
 public:
  std::string out;
  void Bit(uint16_t& prob, int bit) {
    // `prob` is the chance of a 0 bit, which gets the lower part of the range. From 1024, a 0
    // raises it to 1056 and a 1 lowers it to 992. The rounded-down steps stop at 31 and 2017, so
    // neither bit's part ever becomes empty.
    uint32_t bound = (range_ >> kBits) * prob;
    if (bit == 0) {
      range_ = bound;
      prob = uint16_t(prob + (((1u << kBits) - prob) >> kMove));
    } else {
      low_ += bound;
      range_ -= bound;
      prob = uint16_t(prob - (prob >> kMove));
    }
    while (range_ < kTop) {
      range_ <<= 8;
      ShiftLow();
    }
  }
  void Flush() {
    for (int i = 0; i < 5; i++) ShiftLow();
  }

 private:
  // Holds back the last byte and any 0xFF bytes after it, because a later carry can still change
  // them. With 0x12, 0xFF, 0xFF held, a carry sends out 0x13, 0x00, 0x00.
  void ShiftLow() {
    if (uint32_t(low_) < 0xFF000000u || (low_ >> 32) != 0) {
      uint8_t carry = uint8_t(low_ >> 32);
      uint8_t temp = cache_;
      do {
        out.push_back(char(uint8_t(temp + carry)));
        temp = 0xFF;
      } while (--cacheSize_ != 0);
      cache_ = uint8_t(uint32_t(low_) >> 24);
    }
    cacheSize_++;
    low_ = (low_ << 8) & 0xffffffffu;  // the low end keeps 32 bits
  }
  uint64_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFFu;
  uint8_t cache_ = 0;
  uint64_t cacheSize_ = 1;
};

class Decoder {
 public:
  explicit Decoder(std::string_view in) : in_(in) {
    // The encoder's first byte is its empty starting cache, so five are read and the first is
    // shifted out of the 32-bit code.
    for (int i = 0; i < 5; i++) code_ = (code_ << 8) | Next();
  }
  int Bit(uint16_t& prob) {
    uint32_t bound = (range_ >> kBits) * prob;
    int bit;
    if (code_ < bound) {
      range_ = bound;
      prob = uint16_t(prob + (((1u << kBits) - prob) >> kMove));
      bit = 0;
    } else {
      code_ -= bound;
      range_ -= bound;
      prob = uint16_t(prob - (prob >> kMove));
      bit = 1;
    }
    while (range_ < kTop) {
      range_ <<= 8;
      code_ = (code_ << 8) | Next();
    }
    return bit;
  }
  /// More bytes were asked for than the packed data holds (beyond the coder's own tail).
  bool overrun() const { return at_ > in_.size() + 4; }

 private:
  // Past the end it yields zeros but keeps counting, which is how overrun() notices.
  uint32_t Next() { return at_ < in_.size() ? uint8_t(in_[at_++]) : (at_++, 0u); }
  std::string_view in_;
  size_t at_ = 0;
  uint32_t code_ = 0;
  uint32_t range_ = 0xFFFFFFFFu;
};

}  // namespace

struct Packer::State {
  Model model;
  Encoder encoder;
  uint8_t context = 0;
  uint64_t in = 0;
};

Packer::Packer() : s_(std::make_unique<State>()) {}
Packer::~Packer() = default;

void Packer::Restart() {
  // The string is carried over the new Encoder so that its memory is kept.
  std::string kept = std::move(s_->encoder.out);
  kept.clear();
  for (size_t i = 0; i < 256 * 256; i++) s_->model.p[i] = kHalf;
  s_->encoder = Encoder{};
  s_->encoder.out = std::move(kept);
  s_->context = 0;
  s_->in = 0;
}

void Packer::Put(uint8_t b) {
  uint16_t* p = s_->model.For(s_->context);
  unsigned node = 1;
  for (int i = 7; i >= 0; i--) {
    int bit = (b >> i) & 1;
    s_->encoder.Bit(p[node], bit);
    node = (node << 1) | unsigned(bit);
  }
  s_->context = b;
  s_->in++;
}

void Packer::Finish() { s_->encoder.Flush(); }
std::string& Packer::out() { return s_->encoder.out; }
uint64_t Packer::bytesIn() const { return s_->in; }

std::string Pack(const std::vector<uint8_t>& bytes) {
  Packer packer;
  for (uint8_t b : bytes) packer.Put(b);
  packer.Finish();
  return std::move(packer.out());
}

bool Unpack(std::string_view packed, size_t size, std::vector<uint8_t>& out) {
  out.assign(size, 0);
  if (size == 0) return true;
  // Flush alone makes five bytes, so anything shorter cannot be a whole stream.
  if (packed.size() < 5) return false;
  Model model;
  Decoder d(packed);
  uint8_t context = 0;
  for (size_t k = 0; k < size; k++) {
    uint16_t* p = model.For(context);
    unsigned node = 1;
    for (int i = 0; i < 8; i++) node = (node << 1) | unsigned(d.Bit(p[node]));
    // The walk leaves a leading 1 above the eight bits: byte 5 ends at node 261, and the cast
    // drops the 256.
    out[k] = uint8_t(node);
    context = out[k];
    if (d.overrun()) return false;
  }
  return true;
}

uint32_t Crc32(const void* data, size_t n, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // The inversion here undoes the one at the end of an earlier call, which is what lets `crc`
  // carry on from it.
  uint32_t c = crc ^ 0xFFFFFFFFu;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; i++) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace lf
