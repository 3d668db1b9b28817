/*
 * Three fields carry the state of a part file: fd_ is open while bytes may be added, failed_ holds
 * a failure that blocks further work, and committed_ means there is no temp file left to remove.
 * create() opens the temp file, write() fills it, commit() moves it to the final name, and the
 * destructor cleans up whatever did not get that far.
 */
#include "core/components/shared/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/components/shared/proxy_token.h"

namespace zevo::core {

namespace {
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }
}  // namespace

std::expected<PartFile, std::error_code> PartFile::create(std::filesystem::path final_path, std::string_view suffix,
                                                          mode_t mode) {
  // A path such as "music/" has an empty filename, so there is no name to build the temp name
  // from.
  if (final_path.filename().empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::string name = final_path.filename().native();
  name += '.';
  name += random_hex_token().substr(0, 16);
  name += suffix;
  std::filesystem::path temp = final_path.parent_path() / name;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return std::unexpected(last_error());
  return PartFile(std::move(temp), std::move(final_path), fd);
}

PartFile::PartFile(std::filesystem::path temp, std::filesystem::path final_path, int fd)
    : temp_(std::move(temp)), final_(std::move(final_path)), fd_(fd) {}

// The source is left with fd_ at -1 and committed_ true, so its destructor neither closes the
// descriptor nor unlinks the file now owned here.
PartFile::PartFile(PartFile&& o) noexcept
    : temp_(std::move(o.temp_)),
      final_(std::move(o.final_)),
      fd_(std::exchange(o.fd_, -1)),
      written_(o.written_),
      failed_(o.failed_),
      committed_(std::exchange(o.committed_, true)) {}

PartFile& PartFile::operator=(PartFile&& o) noexcept {
  if (this != &o) {
    discard();
    temp_ = std::move(o.temp_);
    final_ = std::move(o.final_);
    fd_ = std::exchange(o.fd_, -1);
    written_ = o.written_;
    failed_ = o.failed_;
    committed_ = std::exchange(o.committed_, true);
  }
  return *this;
}

PartFile::~PartFile() { discard(); }

// Running it twice is harmless, as the first run resets fd_ and sets committed_. After a failed
// commit() the descriptor is already gone but the temp file is still unlinked.
void PartFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  committed_ = true;
}

// Empty data writes nothing and returns the kept failure, if there is one, so a caller can ask for
// it again later.
std::error_code PartFile::write(std::string_view data) {
  if (failed_) return failed_;
  if (fd_ < 0) return failed_ = std::make_error_code(std::errc::bad_file_descriptor);
  while (!data.empty()) {
    // write() may take fewer bytes than offered, so the loop drops what was taken and offers the
    // rest.
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed_ = last_error();
    }
    data.remove_prefix(static_cast<size_t>(n));
    written_ += static_cast<uint64_t>(n);
  }
  return {};
}

std::error_code PartFile::commit() {
  if (failed_) return failed_;
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  // fd_ is cleared before anything can fail, so discard() cannot close the same descriptor number
  // a second time.
  int fd = std::exchange(fd_, -1);
  // The sync comes before the rename; otherwise a crash could leave the final name pointing at
  // data that never reached the disk.
  if (::fsync(fd) != 0) {
    // The error is saved before close(), which may change errno.
    failed_ = last_error();
    ::close(fd);
    return failed_;
  }
  if (::close(fd) != 0) return failed_ = last_error();
  if (::rename(temp_.c_str(), final_.c_str()) != 0) return failed_ = last_error();
  committed_ = true;
  return {};
}

}  // namespace zevo::core
