#pragma once
// A read-only file with one cached byte window (at most 64 KiB), so that the
// frame scans walk a whole file with few system calls.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/components/shared/error.h"

namespace zevo::core::audio {

// A file opened read-only (close-on-exec) and its size at that moment; the
// caller owns the descriptor.
struct OpenedFile {
  int fd = -1;
  uint64_t size = 0;
};
Result<OpenedFile> open_read_only(const std::string& path);

class FileWindow {
 public:
  static Result<FileWindow> open(const std::string& path);

  FileWindow(FileWindow&& o) noexcept;
  FileWindow& operator=(FileWindow&&) = delete;
  FileWindow(const FileWindow&) = delete;
  ~FileWindow();

  // Bytes starting at `offset`: possibly more or fewer than wanted, empty at
  // or past the end. The span stays valid until the next call.
  Result<std::span<const uint8_t>> get(uint64_t offset, size_t wanted);
  // The file's size, lowered when a read meets the end earlier.
  uint64_t size() const { return size_; }

 private:
  FileWindow(int fd, uint64_t size);
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> buf_;
  uint64_t win_start_ = 0;
  size_t win_len_ = 0;
  uint64_t file_pos_ = 0;
};

// The offset of the first byte after the ID3v2 tags that open the file,
// clipped to its size; 0 when it starts with none. A read failure ends the
// walk where it is.
uint64_t skip_leading_id3v2_tags(FileWindow& win);

}  // namespace zevo::core::audio
