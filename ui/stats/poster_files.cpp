#include "ui/stats/poster_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "toolkit/plugins/app_dirs.h"

namespace zevo::ui {
namespace fs = std::filesystem;

fs::path posterFolder() {
  // xdg-user-dir answers the home folder itself for a folder not set up:
  // that is no downloads folder.
  if (const auto downloads = kit::AppDirs::downloads()) {
    std::error_code ec;
    const char* home = std::getenv("HOME");
    const bool isHome = home && *home && fs::equivalent(*downloads, home, ec);
    if (!isHome && fs::is_directory(*downloads, ec)) return *downloads;
  }
  return kit::AppDirs::ensure_private(kit::AppDirs::data() / "posters");
}

namespace {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

fs::path writeNewPng(const fs::path& folder, const std::string& stem,
                     const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) throw std::runtime_error("nothing to write");
  for (int n = 1; n < 1000; ++n) {
    const fs::path path =
        folder / (n == 1 ? stem + ".png" : stem + " (" + std::to_string(n) + ").png");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // also a link planted under the name
      throw std::system_error(errno, std::generic_category(), path.string());
    }
    const bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
      ::unlink(path.c_str());
      throw std::system_error(err, std::generic_category(), path.string());
    }
    return path;
  }
  throw std::runtime_error("no free name for " + stem);
}

std::vector<std::uint8_t> encodePng(cairo_surface_t* image) {
  std::vector<std::uint8_t> out;
  if (!image) return out;
  auto sink = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(closure);
    v->insert(v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(image, sink, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  return out;
}

}  // namespace zevo::ui
