#include "toolkit/plugins/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zevo::kit {

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  // Non-blocking: a FIFO planted in its place must not hold the caller.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      std::size_t(st.st_size) > limit)
    return std::nullopt;
  // One byte past the size seen tells a file that grew meanwhile.
  std::string text(std::size_t(st.st_size) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (text.size() > limit) return std::nullopt;
      text.resize(std::min(limit + 1, text.size() * 2));
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += std::size_t(n);
  }
  if (got > limit) return std::nullopt;
  text.resize(got);
  return text;
}

}  // namespace zevo::kit
