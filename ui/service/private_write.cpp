/*
 * Writes, reads and prepares private files with plain POSIX calls, turning failures into
 * std::system_error. writeFileVia fills a temporary file and moves it over the target only when
 * the data is complete, so a reader sees the old content or the new, never a part.
 */
#include "ui/service/private_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "toolkit/plugins/app_dirs.h"

namespace zevo::ui {
namespace {

[[noreturn]] void fail(const std::string& what, int err) {
  throw std::system_error(err, std::generic_category(), what);
}

// Closes the descriptor on each way out, exceptions included. It must not be copied, or both
// copies would close the same number.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

void writeFileVia(const std::filesystem::path& target, const std::filesystem::path& temp,
                  std::string_view data) {
  // O_EXCL makes an existing temp fail with EEXIST; that file is left alone, since this call did
  // not create it.
  Fd f{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (f.fd < 0) fail("create " + temp.string(), errno);
  auto remove_temp = [&] { ::unlink(temp.c_str()); };
  std::size_t done = 0;
  while (done < data.size()) {
    // A write may take fewer bytes than asked: if 4 of 10 are taken, the next call sends 6 from
    // offset 4.
    const ssize_t n = ::write(f.fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because unlink may overwrite errno.
      const int e = errno;
      remove_temp();
      fail("write " + temp.string(), e);
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so that after a crash the target's name does not point at data that
  // never reached the disk.
  if (::fsync(f.fd) != 0) {
    const int e = errno;
    remove_temp();
    fail("fsync " + temp.string(), e);
  }
  ::close(std::exchange(f.fd, -1));
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    remove_temp();
    fail("rename " + temp.string(), e);
  }
}

void ensurePrivateDir(const std::filesystem::path& dir) {
  // Folders made on the way are private too: the app's cache folder holds
  // nothing others may list.
  try {
    if (dir.has_parent_path()) kit::AppDirs::create_private_dirs(dir.parent_path());
  } catch (...) {
  }
  // An existing entry is accepted here and judged by the checks below; a parent that could not be
  // made shows up here as ENOENT.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fail("mkdir " + dir.string(), errno);
  struct stat st {};
  // lstat does not follow a link, so a symbolic link to a folder fails the S_ISDIR test.
  if (::lstat(dir.c_str(), &st) != 0) fail("stat " + dir.string(), errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    fail("not our folder: " + dir.string(), EPERM);
  // Mode 0755 leaves 0055 under this mask and is narrowed; 0700 leaves 0 and needs no chmod.
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    fail("chmod " + dir.string(), errno);
}

std::string readWholeFile(const std::filesystem::path& file) {
  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) fail("open " + file.string(), errno);
  std::string out;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read " + file.string(), errno);
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace zevo::ui
