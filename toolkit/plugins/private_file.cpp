#include "toolkit/plugins/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {
namespace {
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& p, int err) {
  throw PluginError(what + " " + p.string() + ": " + std::strerror(err));
}
}  // namespace

void write_private_file(const std::filesystem::path& target, std::string_view data) {
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) throw PluginError("cannot create " + target.parent_path().string() + ": " + ec.message());

  std::filesystem::path tmp = target;
  tmp += ".tmp";
  // A leftover from a crashed write is ours to replace; O_EXCL then makes
  // sure we never write into a file (or link) someone else put there.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot create", tmp, errno);
  // The umask may only narrow 0600, but be explicit about the result.
  if (::fchmod(fd, 0600) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    fail("cannot restrict", tmp, e);
  }
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(tmp.c_str());
      fail("cannot write", tmp, e);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  int sync_rc = ::fsync(fd);
  int sync_errno = errno;
  int close_rc = ::close(fd);
  if (sync_rc != 0 || close_rc != 0) {
    int e = sync_rc != 0 ? sync_errno : errno;
    ::unlink(tmp.c_str());
    fail("cannot flush", tmp, e);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    fail("cannot rename", tmp, e);
  }
}

}  // namespace zevo::kit
