#pragma once
// A read-only view of a file that begins at a byte offset, so a decoder can
// start in the middle of a file at a frame boundary. Owns its descriptor.

#include <cstdint>
#include <string>

#include "core/components/audio/byte_reader.h"

namespace zevo::core::audio {

class OffsetFile final : public ByteReader {
 public:
  // The offset is clamped to the file's size. Errors carry the system's text.
  static Result<OffsetFile> open(const std::string& path, uint64_t offset);

  OffsetFile(OffsetFile&& o) noexcept;
  OffsetFile& operator=(OffsetFile&& o) noexcept;
  OffsetFile(const OffsetFile&) = delete;
  OffsetFile& operator=(const OffsetFile&) = delete;
  ~OffsetFile() override;

  // Reads at the underlying position; not limited to len (the file may grow)
  // unless limit_to set an end.
  Result<size_t> read(uint8_t* buf, size_t n) override;
  // Nothing at or past file offset `end` is read: the bytes after the audio
  // (padding, junk) are never handed to the decoder to search.
  void limit_to(uint64_t end);
  // Positions are relative to start and clamped to len; before the start is an error.
  Result<uint64_t> seek(SeekFrom from, int64_t offset) override;
  std::optional<uint64_t> size() const override { return len_; }

  uint64_t start() const { return start_; }
  uint64_t len() const { return len_; }
  uint64_t pos() const { return pos_; }

 private:
  OffsetFile(int fd, uint64_t start, uint64_t len) : fd_(fd), start_(start), len_(len) {}
  int fd_ = -1;
  uint64_t start_ = 0;
  uint64_t len_ = 0;
  uint64_t pos_ = 0;
  bool limited_ = false;
};

}  // namespace zevo::core::audio
