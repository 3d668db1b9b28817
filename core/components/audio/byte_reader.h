#pragma once
// A seekable read-only byte stream: what the decoder layer reads containers from.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/components/shared/error.h"

namespace zevo::core::audio {

enum class SeekFrom { Start, End, Current };

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Reads up to `n` bytes; 0 at the end.
  virtual Result<size_t> read(uint8_t* buf, size_t n) = 0;
  // Moves the read position; answers the new position.
  virtual Result<uint64_t> seek(SeekFrom from, int64_t offset) = 0;
  // The stream's length, when known.
  virtual std::optional<uint64_t> size() const = 0;
};

}  // namespace zevo::core::audio
