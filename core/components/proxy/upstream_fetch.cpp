/*
 * Reads audio bytes of a resolved stream into memory, either one byte range over HTTP or the whole
 * stream from HTTP, a local file or a writer callback. Both ways return an UpstreamPiece whose
 * status the caller must check first, because an HTTP error status is passed on with an empty body
 * and not reported as a failure. Failures stand for transport or read errors, bodies that do not
 * match their announced length or range, and streams above the size limit.
 */
#include "core/components/proxy/upstream_fetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/core.h>

#include "core/components/proxy/byte_range.h"
#include "core/components/shared/text_helpers.h"

namespace zevo::core {

namespace {

// The type the provider stated wins over the upstream's header; with neither, the result is empty.
std::string content_type_of(const HttpResponseHead& head, const ResolvedStream& stream) {
  if (!stream.content_type.empty()) return stream.content_type;
  if (auto ct = head.headers.get("Content-Type")) return std::string(*ct);
  return {};
}

BoxedError upstream_error(const HttpError& e) { return std::move(error_from_http(e)).context("upstream fetch failed"); }

}  // namespace

std::optional<ContentRange> parse_content_range(std::string_view v) {
  if (!v.starts_with("bytes ")) return std::nullopt;
  v.remove_prefix(6);
  auto slash = v.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ContentRange out;
  std::string_view span = v.substr(0, slash), total = v.substr(slash + 1);
  if (total != "*") {
    out.total = parse_decimal_u64(total);
    if (!out.total) return std::nullopt;
  }
  if (span != "*") {
    auto dash = span.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    out.first = parse_decimal_u64(span.substr(0, dash));
    out.last = parse_decimal_u64(span.substr(dash + 1));
    if (!out.first || !out.last || *out.last < *out.first) return std::nullopt;
  }
  return out;
}

Result<UpstreamPiece> fetch_upstream_range(const ResolvedStream& stream, uint64_t first, uint64_t last) {
  HttpRequest req;
  req.url = stream.url;
  req.headers = stream.headers;
  req.headers.set("Range", fmt::format("bytes={}-{}", first, last));
  // An upstream may ignore the Range header and send everything, so the limit is that of a whole
  // stream and not the size of the range.
  req.max_body_bytes = kMaxWholeStreamBytes;
  req.read_timeout = std::chrono::seconds(30);
  auto res = http_client().send(req);
  if (!res) return fail(upstream_error(res.error()));
  UpstreamPiece piece;
  piece.status = res->status;
  piece.content_type = content_type_of(*res, stream);
  auto cl = parse_header_u64(res->headers.get("Content-Length"));
  if (cl && *cl != res->body.size())
    return fail(fmt::format("upstream stream ended after {} of {} bytes", res->body.size(), *cl));
  if (res->status == 206) {
    auto cr = res->headers.get("Content-Range");
    auto range = cr ? parse_content_range(*cr) : std::nullopt;
    if (!range || !range->first) return fail("upstream answered a range without a valid Content-Range");
    uint64_t want_last = last;
    // The last piece may reach past the end: for 0-1048575 of a 5000-byte stream, the upstream is
    // expected to answer 0-4999.
    if (range->total && *range->total > 0 && want_last >= *range->total) want_last = *range->total - 1;
    // The answer must be exactly the requested bytes, since a shifted or shortened piece would
    // corrupt the audio put together from it.
    if (*range->first != first || *range->last != want_last || res->body.size() != want_last - first + 1)
      return fail(fmt::format("upstream answered bytes {}-{} for {}-{}", *range->first, *range->last, first, want_last));
    piece.first = first;
    piece.total = range->total;
    piece.body = std::move(res->body);
  } else if (res->status == 200) {
    // A 200 means the range was ignored, so the piece starts at 0 and not at the requested offset.
    piece.first = 0;
    piece.total = res->body.size();
    piece.body = std::move(res->body);
  } else if (res->status == 416) {
    if (auto cr = res->headers.get("Content-Range")) {
      if (auto range = parse_content_range(*cr)) piece.total = range->total;
    }
  }
  return piece;
}

Result<UpstreamPiece> fetch_upstream_whole(const ResolvedStream& stream) {
  UpstreamPiece piece;
  piece.status = 200;
  piece.content_type = stream.content_type;
  switch (stream.kind) {
    case ResolvedStream::Kind::Ranged:
    case ResolvedStream::Kind::Whole: {
      HttpRequest req;
      req.url = stream.url;
      req.headers = stream.headers;
      req.max_body_bytes = kMaxWholeStreamBytes;
      req.read_timeout = std::chrono::seconds(30);
      auto res = http_client().send(req);
      if (!res) return fail(upstream_error(res.error()));
      piece.status = res->status;
      // Returned as a success with an empty body, so the caller can react to the status itself.
      if (res->status < 200 || res->status > 299) return piece;
      piece.status = 200;
      piece.content_type = content_type_of(*res, stream);
      auto cl = parse_header_u64(res->headers.get("Content-Length"));
      if (cl && *cl != res->body.size())
        return fail(fmt::format("upstream stream ended after {} of {} bytes", res->body.size(), *cl));
      piece.body = std::move(res->body);
      break;
    }
    case ResolvedStream::Kind::File: {
      int fd = ::open(stream.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return fail(error_from_io(std::error_code(errno, std::generic_category())));
      char buf[1 << 16];
      for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          // Saved before close(), which may overwrite errno.
          auto ec = std::error_code(errno, std::generic_category());
          ::close(fd);
          return fail(error_from_io(ec));
        }
        if (n == 0) break;
        piece.body.append(buf, static_cast<size_t>(n));
        // Checked after the append, so memory use can pass the limit by at most one 64 KiB buffer.
        if (piece.body.size() > kMaxWholeStreamBytes) {
          ::close(fd);
          return fail("stream is too large");
        }
      }
      ::close(fd);
      break;
    }
    case ResolvedStream::Kind::Custom: {
      if (!stream.write_to) return fail("stream has no source");
      bool too_large = false;
      auto r = stream.write_to([&](std::string_view data) {
        if (piece.body.size() + data.size() > kMaxWholeStreamBytes) {
          too_large = true;
          return false;
        }
        piece.body.append(data);
        return true;
      });
      // Tested before the writer's own result: a writer stopped by the sink may report success, or
      // an error that hides the real reason.
      if (too_large) return fail("stream is too large");
      if (!r) return fail(error_from_provider(r.error()));
      break;
    }
  }
  // Holds for every kind of stream, so a file or writer that delivers fewer or more bytes than the
  // provider declared is refused as well.
  if (stream.content_length && *stream.content_length != piece.body.size())
    return fail(fmt::format("upstream stream ended after {} of {} bytes", piece.body.size(), *stream.content_length));
  piece.total = piece.body.size();
  return piece;
}

}  // namespace zevo::core
