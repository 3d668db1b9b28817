// Fetching a track from the stream proxy into the offline folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/core.h>

#include "core/components/shared/http_client.h"
#include "core/components/shared/text_helpers.h"
#include "core/src/api/services/core_services.h"

namespace zevo::core {

namespace {

// The part file; removed unless it was moved into place.
class PartGuard {
 public:
  explicit PartGuard(std::filesystem::path p) : path_(std::move(p)) {}
  ~PartGuard() {
    if (fd_ >= 0) ::close(fd_);
    if (armed_) ::unlink(path_.c_str());
  }
  PartGuard(const PartGuard&) = delete;
  PartGuard& operator=(const PartGuard&) = delete;

  bool create() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    armed_ = fd_ >= 0;
    return armed_;
  }
  bool write(std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  bool close_file() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void disarm() { armed_ = false; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool armed_ = false;
};

BoxedError io_error(int err) { return error_from_io(std::error_code(err, std::generic_category())); }

}  // namespace

Status download_task(const std::string& url, const std::filesystem::path& part_path,
                     const std::filesystem::path& final_path) {
  HttpRequest req;
  req.url = url;
  req.headers.set("X-Zevo-NoCache", "1");
  PartGuard part(part_path);
  int status = 0;
  int write_errno = 0;
  bool created = false;
  std::optional<uint64_t> expected;
  uint64_t received = 0;
  HttpBodySink sink{
      [&](const HttpResponseHead& head) {
        status = head.status;
        if (status < 200 || status > 299) return false;  // tested before the part file exists
        expected = parse_header_u64(head.headers.get("Content-Length"));
        if (!part.create()) {
          write_errno = errno;
          return false;
        }
        created = true;
        return true;
      },
      [&](std::string_view piece) {
        if (!part.write(piece)) {
          write_errno = errno;
          return false;
        }
        received += piece.size();
        return true;
      }};
  auto res = http_client().send(req, sink);
  if (status != 0 && (status < 200 || status > 299)) return fail("HTTP " + http_status_text(status));
  if (write_errno != 0) return fail(io_error(write_errno));
  if (!res) return fail(error_from_http(res.error()));
  // An empty body would stand in the offline folder as a file that does not play.
  if (!created || received == 0) return fail("downloaded audio stream was empty");
  if (expected && received != *expected)
    return fail(fmt::format("download ended after {} of {} bytes", received, *expected));
  if (!part.close_file()) return fail(io_error(errno));
  std::error_code ec;
  std::filesystem::rename(part_path, final_path, ec);
  if (ec) return fail(error_from_io(ec));
  part.disarm();
  return {};
}

}  // namespace zevo::core
