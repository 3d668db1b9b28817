/*
 * Serves byte ranges of a file from one buffered window that slides forward as a scan advances.
 * FileWindow::get answers from the buffer when it can; otherwise it keeps the overlapping tail,
 * seeks if the descriptor is elsewhere and reads on. The descriptor's position is tracked in
 * file_pos_, so a forward walk needs few seeks. Each refill may move the buffered bytes, which is
 * why a span lasts until the next get.
 */
#include "core/components/audio/file_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/components/audio/frame_index.h"

namespace zevo::core::audio {

namespace {
BoxedError os_error(int err) {
  return error_from_io(std::error_code(err, std::generic_category()));
}
constexpr uint64_t kWindow = 65536;
}  // namespace

FileWindow::FileWindow(int fd, uint64_t size)
    : fd_(fd), size_(size), buf_(std::max<uint64_t>(1, std::min(size, kWindow))) {}

FileWindow::FileWindow(FileWindow&& o) noexcept
    : fd_(o.fd_),
      size_(o.size_),
      buf_(std::move(o.buf_)),
      win_start_(o.win_start_),
      win_len_(o.win_len_),
      file_pos_(o.file_pos_) {
  // Ownership of the descriptor moves, so the source's destructor must not close it.
  o.fd_ = -1;
}

FileWindow::~FileWindow() {
  if (fd_ >= 0) ::close(fd_);
}

Result<OpenedFile> open_read_only(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(os_error(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so the fstat error is saved first.
    int err = errno;
    ::close(fd);
    return fail(os_error(err));
  }
  return OpenedFile{fd, st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0};
}

Result<FileWindow> FileWindow::open(const std::string& path) {
  auto file = open_read_only(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return FileWindow(file->fd, file->size);
}

Result<std::span<const uint8_t>> FileWindow::get(uint64_t offset, size_t wanted) {
  if (offset >= size_ || wanted == 0) return std::span<const uint8_t>{};
  // A request is capped by the buffer and by the bytes left in the file, so the read loop can meet
  // it.
  size_t need = static_cast<size_t>(std::min<uint64_t>({wanted, buf_.size(), size_ - offset}));
  if (offset >= win_start_ && offset + need <= win_start_ + win_len_) {
    size_t at = static_cast<size_t>(offset - win_start_);
    return std::span<const uint8_t>(buf_.data() + at, win_len_ - at);
  }
  size_t kept = 0;
  // For offset 65530 with bytes 0 to 65535 buffered, the last 6 bytes move to the front and the
  // descriptor already stands at 65536, so no seek follows.
  if (offset >= win_start_ && offset < win_start_ + win_len_) {
    size_t at = static_cast<size_t>(offset - win_start_);
    kept = win_len_ - at;
    std::memmove(buf_.data(), buf_.data() + at, kept);
  }
  win_start_ = offset;
  win_len_ = kept;
  if (file_pos_ != offset + kept) {
    if (::lseek(fd_, static_cast<off_t>(offset + kept), SEEK_SET) < 0) return fail(os_error(errno));
    file_pos_ = offset + kept;
  }
  while (win_len_ < need) {
    ssize_t got = ::read(fd_, buf_.data() + win_len_, buf_.size() - win_len_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(os_error(errno));
    if (got == 0) {
      // The file ended earlier than its recorded size, so later calls stop at the real end.
      size_ = offset + win_len_;
      break;
    }
    win_len_ += static_cast<size_t>(got);
    file_pos_ += static_cast<uint64_t>(got);
  }
  return std::span<const uint8_t>(buf_.data(), win_len_);
}

uint64_t skip_leading_id3v2_tags(FileWindow& win) {
  uint64_t off = 0;
  for (;;) {
    auto b = win.get(off, 10);
    if (!b || b->size() < 10) return off;
    auto len = id3v2_tag_length(b->first(10));
    if (!len) return off;
    // A recognised tag is at least 10 bytes long, so the walk advances until the clip at the
    // file's size ends it.
    off = std::min(off + *len, win.size());
  }
}

}  // namespace zevo::core::audio
