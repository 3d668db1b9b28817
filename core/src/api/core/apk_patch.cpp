#include "core/src/api/core/apk_patch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

namespace zevo::core {
namespace {

struct DctxFree {
  void operator()(ZSTD_DCtx* c) const noexcept { ZSTD_freeDCtx(c); }
};
using Dctx = std::unique_ptr<ZSTD_DCtx, DctxFree>;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports a failed close (a late write error).
  int close_now() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

std::unexpected<BoxedError> os_error(int err) { return fail(error_from_io(std::error_code(err, std::system_category()))); }

Result<std::vector<char>> read_whole(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return os_error(errno);
  std::vector<char> data;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) return data;
    data.insert(data.end(), buf, buf + n);
  }
}

Status write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return {};
}

// Streams the patch through the decompressor into out_fd, refusing output
// past the limit. Frames after the first are decoded without the prefix.
Status decompress(ZSTD_DCtx* dctx, int patch_fd, int out_fd) {
  constexpr size_t kBuf = 8192;
  std::vector<char> in_buf(kBuf), out_buf(kBuf);
  uint64_t written = 0;
  // The decoder's last answer after a call that made progress: 0 exactly when
  // a frame has just been completed and flushed.
  size_t last = 1;
  auto pump = [&](ZSTD_inBuffer& in) -> Status {
    for (;;) {
      ZSTD_outBuffer out{out_buf.data(), out_buf.size(), 0};
      const size_t before = in.pos;
      const size_t r = ZSTD_decompressStream(dctx, &out, &in);
      if (ZSTD_isError(r)) return fail(error_from_string(ZSTD_getErrorName(r)));
      if (in.pos != before || out.pos > 0) last = r;
      written += out.pos;
      if (written > kPatchedSizeLimit) return fail("patched APK exceeds 180 MiB limit");
      if (auto w = write_all(out_fd, out_buf.data(), out.pos); !w) return w;
      // A full output buffer may leave more decoded bytes inside the decoder.
      if (in.pos == in.size && out.pos < out.size) return {};
    }
  };
  for (;;) {
    const ssize_t n = ::read(patch_fd, in_buf.data(), in_buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) break;
    ZSTD_inBuffer in{in_buf.data(), static_cast<size_t>(n), 0};
    if (auto p = pump(in); !p) return p;
  }
  // A patch that stops inside a frame would leave a cut-off file behind.
  if (last != 0) return fail("patch file is truncated");
  return {};
}

}  // namespace

Status apply_patch_file(const std::string& old_path, const std::string& patch_path, const std::string& out_path) {
  auto old = read_whole(old_path);
  if (!old) return std::unexpected(std::move(old.error()));
  Fd patch(::open(patch_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (patch.get() < 0) return os_error(errno);

  Dctx dctx(ZSTD_createDCtx());
  if (!dctx) return fail("zstd: cannot create a decompression context");
  if (size_t r = ZSTD_DCtx_refPrefix(dctx.get(), old->data(), old->size()); ZSTD_isError(r))
    return fail(error_from_string(ZSTD_getErrorName(r)));
  if (size_t r = ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_windowLogMax, kPatchWindowLogMax); ZSTD_isError(r))
    return fail(error_from_string(ZSTD_getErrorName(r)));

  // A stale ".part" of an earlier, interrupted call is replaced; the new one
  // is created exclusively and never through a symbolic link.
  const std::string part = out_path + ".part";
  ::unlink(part.c_str());
  Fd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) return os_error(errno);

  Status copied = decompress(dctx.get(), patch.get(), out.get());
  if (copied && out.close_now() != 0) copied = os_error(errno);
  if (!copied) {
    ::unlink(part.c_str());
    return copied;
  }
  if (::rename(part.c_str(), out_path.c_str()) != 0) return os_error(errno);
  return {};
}

}  // namespace zevo::core
