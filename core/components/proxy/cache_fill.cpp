#include "core/components/proxy/cache_fill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/components/proxy/audio_store.h"
#include "core/components/shared/proxy_token.h"

namespace zevo::core {

namespace fs = std::filesystem;

std::unique_ptr<CacheFill> CacheFill::open(std::string_view source, std::string_view id) {
  auto final_path = cache_path(source, id);
  if (!final_path) return nullptr;
  fs::path dir = final_path->parent_path();
  // The cache folder holds what the user listened to: private to the user.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return nullptr;
  }
  fs::path tmp = dir / (final_path->filename().native() + "." + random_hex_token().substr(0, 16) + ".tmp");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::unique_ptr<CacheFill>(new CacheFill(std::move(tmp), std::move(*final_path), fd));
}

CacheFill::~CacheFill() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(tmp_.c_str());
}

void CacheFill::write(std::string_view data) {
  if (spoiled_) return;
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      spoiled_ = true;
      return;
    }
    data.remove_prefix(static_cast<size_t>(n));
    written_ += static_cast<uint64_t>(n);
  }
}

bool CacheFill::commit(uint64_t total) {
  if (spoiled_ || written_ != total || total == 0) return false;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return false;
  if (::rename(tmp_.c_str(), final_.c_str()) != 0) return false;
  committed_ = true;
  enforce_cache_limit();
  return true;
}

}  // namespace zevo::core
