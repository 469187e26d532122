#pragma once
// Packing for replay files, of the project's own so that every platform (the browser's
// too) reads the same bytes: an adaptive binary range coder (the kind LZMA uses) over the
// bytes of the input stream, each byte coded in the context of the one before it, which
// learns the stream's few common shapes (an unchanged frame, a stick's small step) and
// packs them to a fraction of a byte; and the CRC-32 that guards the whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

/// `bytes` packed.
std::string Pack(const std::vector<uint8_t>& bytes);
/// Unpacks exactly `size` bytes from `packed`; false if the packed data runs out first.
bool Unpack(std::string_view packed, size_t size, std::vector<uint8_t>& out);
/// The CRC-32 (the polynomial of zip and PNG) of `n` bytes.
uint32_t Crc32(const void* data, size_t n);

}  // namespace lf
