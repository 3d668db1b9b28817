/*
 * Turns a drawn poster into PNG bytes, writes them to disk and hands them to the desktop.
 * capturePosterPng encodes the area through encodePng. The two writers differ in replacing or
 * refusing a taken name, but both go through writeExclusive, which reports failure through errno,
 * so that value must survive until they read it. sharePosterFile takes the bytes beside the file
 * because its clipboard fallback needs the picture itself.
 */
#include "ui/stats/poster_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <system_error>

#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/share_sheet.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/widgets/element.h"
#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace fs = std::filesystem;

fs::path posterTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
}

fs::path posterFolder() {
  // xdg-user-dir answers the home folder itself for a folder not set up:
  // that is no downloads folder.
  if (const auto downloads = kit::AppDirs::downloads()) {
    // An error from equivalent counts as not being the home folder, and an unset or empty HOME
    // skips the comparison.
    std::error_code ec;
    const char* home = std::getenv("HOME");
    const bool isHome = home && *home && fs::equivalent(*downloads, home, ec);
    if (!isHome && fs::is_directory(*downloads, ec)) return *downloads;
  }
  return posterTempFolder();
}

namespace {

// write may take only part of the buffer, so the loop moves on by what was taken: of 100 bytes
// with 60 accepted, 40 go in the next round. A call interrupted by a signal is repeated.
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

// Writes and flushes into a file made anew under `path` (never an existing
// name, never through a link); -1 with errno EEXIST when the name is taken.
int writeExclusive(const fs::path& path, const std::vector<std::uint8_t>& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  const bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // close and unlink can overwrite errno, and the callers tell a taken name from a real failure by
  // it, so it is kept here and put back.
  const int err = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    errno = err;
    return -1;
  }
  return 0;
}

// The mode of a poster: readable by others in the user's own folder, by the
// user alone in the temporary folder that everybody shares.
mode_t posterMode(const fs::path& folder) {
  // The folders are compared by identity, not spelling, so a link to the temporary folder also
  // gives 0600.
  std::error_code ec;
  return fs::equivalent(folder, posterTempFolder(), ec) ? 0600 : 0644;
}

}  // namespace

fs::path writePosterReplacing(const fs::path& folder, const std::string& name,
                              const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) throw std::runtime_error("nothing to write");
  const fs::path target = folder / name;
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    // The staged file lies in the target's own folder because rename cannot cross file systems.
    // For poster.png it is named like .poster.png.12345.tmp, and only a taken name leads to
    // another try, up to 16 in all.
    const fs::path staged = folder / ("." + name + "." + std::to_string(rd()) + ".tmp");
    if (writeExclusive(staged, bytes, posterMode(folder)) != 0) {
      if (errno == EEXIST) continue;
      throw std::system_error(errno, std::generic_category(), staged.string());
    }
    // rename replaces the name itself: a link there is replaced, not followed.
    if (::rename(staged.c_str(), target.c_str()) != 0) {
      const int err = errno;
      ::unlink(staged.c_str());
      throw std::system_error(err, std::generic_category(), target.string());
    }
    return target;
  }
  throw std::runtime_error("no free name beside " + target.string());
}

std::optional<fs::path> writePosterNew(const fs::path& folder, const std::string& name,
                                       const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) throw std::runtime_error("nothing to write");
  const fs::path path = folder / name;
  // No staging here: the file is created under its final name, so O_EXCL itself decides whether
  // the name is free.
  if (writeExclusive(path, bytes, posterMode(folder)) == 0) return path;
  if (errno == EEXIST) return std::nullopt;  // also a link planted under the name
  throw std::system_error(errno, std::generic_category(), path.string());
}

std::vector<std::uint8_t> encodePng(cairo_surface_t* image) {
  std::vector<std::uint8_t> out;
  if (!image) return out;
  // Cairo delivers the PNG in pieces, so each is appended. The lambda captures nothing because a C
  // callback needs a plain function; the vector travels as the closure.
  auto sink = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(closure);
    v->insert(v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(image, sink, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  return out;
}

std::optional<std::vector<std::uint8_t>> capturePosterPng(const kit::GlobalKey& key, double scale) {
  kit::Element* e = key.currentElement();
  kit::RenderNode* node = e ? e->renderNode() : nullptr;
  if (!node || node->size().width <= 0) return std::nullopt;
  std::vector<std::uint8_t> png;
  {
    kit::CairoSurface image = kit::captureNode(*node, scale);
    png = encodePng(image.get());
  }
  if (png.empty()) throw std::runtime_error("the poster could not be encoded");
  return png;
}

kit::Task<PosterShared> sharePosterFile(fs::path file, std::vector<std::uint8_t> png,
                                        std::string text, kit::Clipboard* clipboard) {
  // Starts as unavailable so that an exception from the portal leads to the clipboard just as a
  // missing portal does.
  kit::PortalOpen opened = kit::PortalOpen::unavailable;
  try {
    opened = co_await kit::open_with_portal(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[share] the portal was not asked: %s\n", e.what());
  }
  if (opened != kit::PortalOpen::unavailable) co_return PosterShared::chooser;
  if (!clipboard) throw std::runtime_error("no portal and no clipboard to share through");
  clipboard->setImage(png, text);
  co_return PosterShared::clipboard;
}

std::optional<std::string> posterSharedNotice(PosterShared how) {
  if (how == PosterShared::clipboard)
    return i18n::translate("Картинка скопирована — вставьте её, куда хотите");
  return std::nullopt;
}

}  // namespace zevo::ui
