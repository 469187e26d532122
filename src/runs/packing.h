#pragma once
// Packing for replay files, of the project's own so that every platform (the browser's
// too) reads the same bytes: an adaptive binary range coder (the kind LZMA uses) over the
// bytes of the input stream, each byte coded in the context of the one before it, which
// learns the stream's few common shapes (an unchanged frame, a stick's small step) and
// packs them to a fraction of a byte; and the CRC-32 that guards the whole file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

/// `bytes` packed.
std::string Pack(const std::vector<uint8_t>& bytes);

/// Packs a stream a byte at a time into the same bytes Pack gives, handing them over as
/// they are made: a recording written out while it grows holds no more than the model and
/// what was made since it last took them.
class Packer {
 public:
  Packer();
  ~Packer();
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  /// A new stream, learnt afresh; keeps the memory.
  void Restart();
  void Put(uint8_t byte);
  /// Ends the stream: the coder's last bytes join out().
  void Finish();
  /// The packed bytes made since the caller last cleared it.
  std::string& out();
  /// Bytes put in since Restart.
  uint64_t bytesIn() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};
/// Unpacks exactly `size` bytes from `packed`; false if the packed data runs out first.
bool Unpack(std::string_view packed, size_t size, std::vector<uint8_t>& out);
/// The CRC-32 (the polynomial of zip and PNG) of `n` bytes; given the CRC of the bytes
/// before them as `crc`, the CRC of the whole.
uint32_t Crc32(const void* data, size_t n, uint32_t crc = 0);

}  // namespace lf
