/*
 * Presents the part of a file from a chosen byte onward as a stream whose position 0 is that byte,
 * using plain POSIX calls. Opening places the descriptor at the start, reading advances it
 * together with the tracked position, and seeking turns a relative target back into a file offset.
 * The length is measured at opening; limit_to can shrink it but never extend it.
 */
#include "core/components/audio/offset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/components/audio/file_window.h"

namespace zevo::core::audio {

namespace {
BoxedError os_error(int err) {
  return error_from_io(std::error_code(err, std::generic_category()));
}
}  // namespace

Result<OffsetFile> OffsetFile::open(const std::string& path, uint64_t offset) {
  auto file = open_read_only(path);
  if (!file) return std::unexpected(std::move(file.error()));
  const int fd = file->fd;
  const uint64_t size = file->size;
  if (offset > size) offset = size;
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    // close may overwrite errno, so the cause is saved first.
    int err = errno;
    ::close(fd);
    return fail(os_error(err));
  }
  return OffsetFile(fd, offset, size - offset);
}

OffsetFile::OffsetFile(OffsetFile&& o) noexcept
    : fd_(o.fd_), start_(o.start_), len_(o.len_), pos_(o.pos_), limited_(o.limited_) {
  // With -1 left behind, the moved-from object's destructor does not close the descriptor now
  // owned here.
  o.fd_ = -1;
}

OffsetFile& OffsetFile::operator=(OffsetFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    start_ = o.start_;
    len_ = o.len_;
    pos_ = o.pos_;
    limited_ = o.limited_;
    o.fd_ = -1;
  }
  return *this;
}

OffsetFile::~OffsetFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OffsetFile::limit_to(uint64_t end) {
  // With start 1000 and length 4000, an end of 3000 gives length 2000; an end at or before the
  // start gives 0 instead of wrapping round.
  len_ = end > start_ ? std::min(len_, end - start_) : 0;
  limited_ = true;
}

Result<size_t> OffsetFile::read(uint8_t* buf, size_t n) {
  if (limited_) n = static_cast<size_t>(std::min<uint64_t>(n, pos_ < len_ ? len_ - pos_ : 0));
  if (n == 0) return size_t{0};
  for (;;) {
    ssize_t got = ::read(fd_, buf, n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(os_error(errno));
    uint64_t g = static_cast<uint64_t>(got);
    pos_ = pos_ > std::numeric_limits<uint64_t>::max() - g ? std::numeric_limits<uint64_t>::max()
                                                           : pos_ + g;
    return static_cast<size_t>(got);
  }
}

Result<uint64_t> OffsetFile::seek(SeekFrom from, int64_t offset) {
  __int128 base = 0;
  switch (from) {
    case SeekFrom::Start:
      base = 0;
      break;
    case SeekFrom::End:
      base = len_;
      break;
    case SeekFrom::Current:
      base = pos_;
      break;
  }
  // The 128-bit sum cannot overflow. With length 4000, End and -500 give 3500, which a start of
  // 1000 turns into file offset 4500.
  __int128 target = base + offset;
  if (target < 0 || target > static_cast<__int128>(std::numeric_limits<int64_t>::max()))
    return fail("invalid seek before OffsetFile start");
  uint64_t t = static_cast<uint64_t>(target);
  if (t > len_) t = len_;
  if (::lseek(fd_, static_cast<off_t>(start_ + t), SEEK_SET) < 0) return fail(os_error(errno));
  pos_ = t;
  return t;
}

}  // namespace zevo::core::audio
