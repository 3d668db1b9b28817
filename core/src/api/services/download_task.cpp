// Fetching a track from the stream proxy into the offline folder.
#include <optional>

#include <fmt/core.h>

#include "core/components/shared/http_client.h"
#include "core/components/shared/part_file.h"
#include "core/components/shared/text_helpers.h"
#include "core/src/api/services/core_services.h"

namespace zevo::core {

Status download_task(const std::string& url, const std::filesystem::path& final_path) {
  HttpRequest req;
  req.url = url;
  req.headers.set("X-Zevo-NoCache", "1");
  std::optional<PartFile> part;
  int status = 0;
  std::error_code write_error;
  std::optional<uint64_t> expected;
  HttpBodySink sink{
      [&](const HttpResponseHead& head) {
        status = head.status;
        if (status < 200 || status > 299) return false;  // tested before the part file exists
        expected = parse_header_u64(head.headers.get("Content-Length"));
        auto created = PartFile::create(final_path, ".part");
        if (!created) {
          write_error = created.error();
          return false;
        }
        part.emplace(std::move(*created));
        return true;
      },
      [&](std::string_view piece) {
        write_error = part->write(piece);
        return !write_error;
      }};
  auto res = http_client().send(req, sink);
  if (status != 0 && (status < 200 || status > 299)) return fail("HTTP " + http_status_text(status));
  if (write_error) return fail(error_from_io(write_error));
  if (!res) return fail(error_from_http(res.error()));
  // An empty body would stand in the offline folder as a file that does not play.
  if (!part || part->written() == 0) return fail("downloaded audio stream was empty");
  if (expected && part->written() != *expected)
    return fail(fmt::format("download ended after {} of {} bytes", part->written(), *expected));
  if (auto ec = part->commit()) return fail(error_from_io(ec));
  return {};
}

}  // namespace zevo::core
