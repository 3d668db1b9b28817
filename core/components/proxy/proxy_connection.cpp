/*
 * Serves the HTTP requests of one client connection in turn, from a file on disk or from an
 * upstream stream. read_request leads to on_request, which checks the head and picks one route; a
 * route that gets its answer out ends in finish, which clears job_ and either reads the next
 * request or closes. Work that may block is handed to rt_ with copies of what it needs, and its
 * outcome is posted back to the stream's executor, where job_ is read and changed. Once
 * job_.head_sent is set no status can be sent any more, so a later failure closes the connection.
 * A process-wide registry lets a new connection push out one that waits for a request.
 */
#include "core/components/proxy/proxy_connection.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <iterator>
#include <list>
#include <mutex>

#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/stream_resolution_cache.h"
#include "core/components/shared/proxy_token.h"

namespace zevo::core {

namespace net = boost::asio;
namespace http = boost::beast::http;

namespace {

constexpr auto kIdleTimeout = std::chrono::seconds(60);

const char* status_line(int status) {
  switch (status) {
    case 200:
      return "200 OK";
    case 206:
      return "206 Partial Content";
    case 400:
      return "400 Bad Request";
    case 403:
      return "403 Forbidden";
    case 404:
      return "404 Not Found";
    case 405:
      return "405 Method Not Allowed";
    case 416:
      return "416 Range Not Satisfiable";
    case 431:
      return "431 Request Header Fields Too Large";
    case 502:
      return "502 Bad Gateway";
    case 503:
      return "503 Service Unavailable";
    default:
      return "500 Internal Server Error";
  }
}

// The view points into `req` and is valid only as long as that request lives; a missing header
// gives nullopt, which differs from an empty value.
std::optional<std::string_view> header_of(const http::request<http::empty_body>& req,
                                          std::string_view name) {
  auto it = req.find(boost::beast::string_view(name.data(), name.size()));
  if (it == req.end()) return std::nullopt;
  auto v = it->value();
  return std::string_view(v.data(), v.size());
}

// Weak pointers, so that being listed here does not keep a finished connection alive.
struct Registry {
  std::mutex mu;
  std::list<std::weak_ptr<ProxyConnection>> live;  // oldest first; guarded by mu
};
Registry& registry() {
  static auto* r = new Registry();  // used by I/O threads until the process ends
  return *r;
}

}  // namespace

size_t ProxyConnection::connection_cap() {
  struct rlimit rl {};
  rlim_t limit = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) limit = rl.rlim_cur;
  // A soft limit of 2048 gives 512, one of 40 gives 10 and is raised to 16, and one of 65536 is
  // held to 1024. An unlimited or unreadable limit counts as 1024 and gives 256.
  return std::clamp<size_t>(static_cast<size_t>(limit / 4), 16, 1024);
}

void ProxyConnection::admit(const std::shared_ptr<ProxyConnection>& c) {
  auto& r = registry();
  std::shared_ptr<ProxyConnection> evicted;
  {
    std::lock_guard lock(r.mu);
    // Ended connections leave only expired entries behind; they must go before the count, or they
    // would use up the cap.
    r.live.remove_if([](const auto& w) { return w.expired(); });
    if (r.live.size() >= connection_cap()) {
      // Connections in the middle of an answer are passed over. If none is waiting, nobody is
      // evicted and the new one is still added, so the list can grow past the cap.
      for (auto it = r.live.begin(); it != r.live.end(); ++it) {
        auto old = it->lock();
        if (old && old->waiting()) {
          evicted = std::move(old);
          r.live.erase(it);
          break;
        }
      }
    }
    r.live.push_back(c);
  }
  // Done after the lock is released, so the registry's mutex is never held while the connection's
  // executor is called.
  if (evicted) evicted->evict();
}

size_t ProxyConnection::live_connections() {
  auto& r = registry();
  std::lock_guard lock(r.mu);
  r.live.remove_if([](const auto& w) { return w.expired(); });
  return r.live.size();
}

void ProxyConnection::evict() {
  net::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
}

ProxyConnection::ProxyConnection(net::ip::tcp::socket socket, Runtime& rt)
    : stream_(std::move(socket)), stall_timer_(stream_.get_executor()), rt_(rt) {}

ProxyConnection::~ProxyConnection() {
  // close() leaves fd_ open, so a connection that ends in the middle of a file gives its
  // descriptor back here.
  if (fd_ >= 0) ::close(fd_);
}

void ProxyConnection::start() {
  net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_request(); });
}

void ProxyConnection::read_request() {
  // Each request gets a fresh parser, but buffer_ is kept: it may already hold the start of the
  // next request, read together with the previous one.
  parser_.emplace();
  parser_->header_limit(16 * 1024);
  waiting_.store(true);
  if (first_request_) {
    // A new connection's request is in the socket already as a rule: read
    // and answered on this thread at once, it does not wait for the
    // asynchronous read's completion to reach another worker. Only the
    // first request is taken so, so that a client pipelining requests never
    // nests one answer inside another.
    boost::beast::error_code ec;
    // The read below is synchronous and would hold up this thread if the socket were still
    // blocking.
    stream_.socket().non_blocking(true, ec);
    if (!ec) {
      http::read(stream_.socket(), buffer_, *parser_, ec);
      // Only would_block goes on to the asynchronous read, which continues with the same parser
      // and buffer and so keeps the part of the head already taken. Success and real errors are
      // both handled at once.
      if (ec != net::error::would_block) return on_request(ec);
    }
  }
  // Set once for the whole head, so a client that sends it byte by byte gains no time. On expiry
  // the read ends with an error and on_request closes the connection.
  stream_.expires_after(first_request_ ? std::chrono::seconds(kHeadTimeout) : kIdleTimeout);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](boost::beast::error_code ec, size_t) { self->on_request(ec); });
}

void ProxyConnection::on_request(boost::beast::error_code ec) {
  waiting_.store(false);
  first_request_ = false;
  // Tested before the general parse errors because it belongs to the same category and would
  // otherwise be answered with 400.
  if (ec == http::error::header_limit) {
    job_ = Job{};  // not kept alive: the rest of that head is never read
    return send_status(431);
  }
  // The bad_method code serves only to get at Beast's HTTP error category. end_of_stream and
  // partial_message are in it too, but mean that the client stopped sending, so they fall through
  // to a plain close.
  const bool parse_error =
      ec && ec.category() == http::make_error_code(http::error::bad_method).category() &&
      ec != http::error::end_of_stream && ec != http::error::partial_message;
  if (parse_error) {
    job_ = Job{};  // a malformed head gets its answer rather than a silent close
    return send_status(400);
  }
  if (ec) return close();
  auto req = parser_->release();
  parser_.reset();
  job_ = Job{};
  // 100 fields pass, 101 get 431. keep_alive is not yet taken from the request here, so that
  // answer also closes the connection.
  if (static_cast<size_t>(std::distance(req.begin(), req.end())) > kMaxHeaderFields)
    return send_status(431);
  job_.keep_alive = req.keep_alive();
  bool head = req.method() == http::verb::head;
  if (req.method() != http::verb::get && !head) return send_status(405);
  job_.head_only = head;
  auto target = req.target();
  auto parsed = parse_proxy_target(std::string_view(target.data(), target.size()), proxy_token());
  switch (parsed.check) {
    case TargetCheck::Ok:
      break;
    case TargetCheck::NotFound:
      return send_status(404);
    case TargetCheck::Forbidden:
      return send_status(403);
    case TargetCheck::BadRequest:
      return send_status(400);
  }
  job_.source = std::move(parsed.target.source);
  job_.id = std::move(parsed.target.id);
  job_.prewarm = header_of(req, "X-Zevo-Prewarm") == std::optional<std::string_view>("1");
  job_.no_cache = header_of(req, "X-Zevo-NoCache") == std::optional<std::string_view>("1");
  // Leaves before the Range header is looked at, so a malformed one does not fail a loudness
  // request.
  if (parsed.target.route == ProxyRoute::Loudness) return serve_loudness();

  job_.range = parse_range_header(header_of(req, "Range"));
  if (job_.range.status == RangeParse::Malformed) return send_status(400);
  // There is no multipart answer: a request for several ranges gets the whole stream with 200.
  if (job_.range.status == RangeParse::MultiRange) job_.range.status = RangeParse::Absent;

  // Local copies come before the provider check, so a downloaded or cached track plays even when
  // its source has no provider.
  if (auto p = download_file_path_for(job_.source, job_.id)) return serve_file(*p);
  if (auto p = cache_file_path(job_.source, job_.id)) return serve_file(*p);
  if (!find_provider(job_.source)) return send_status(404);
  serve_upstream();
}

// ---- plain answers ----

void ProxyConnection::send_status(int status, std::string extra_headers) {
  // The zero length tells a client on a kept-alive connection where the answer ends. Each line in
  // `extra_headers` must bring its own CRLF.
  std::string head =
      fmt::format("HTTP/1.1 {}\r\nContent-Length: 0\r\n{}Connection: {}\r\n\r\n",
                  status_line(status), extra_headers, job_.keep_alive ? "keep-alive" : "close");
  write_then(std::move(head), [this] { finish(); });
}

// The completion handler holds a shared pointer to the connection, so `then` may capture a bare
// `this`. On an error or a timeout the connection closes and `then` does not run.
void ProxyConnection::write_then(std::string data, std::function<void()> then) {
  // The bytes must outlive the asynchronous write, hence the member. A second write before the
  // first completes would overwrite them.
  out_ = std::move(data);
  stream_.expires_after(kWriteTimeout);
  net::async_write(
      stream_, net::buffer(out_),
      [self = shared_from_this(), then = std::move(then)](boost::beast::error_code ec, size_t) {
        if (ec) return self->close();
        then();
      });
}

void ProxyConnection::finish() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Read before the reset, which puts keep_alive back to false and also lets go of the stream and
  // of a cache fill.
  bool keep = job_.keep_alive;
  job_ = Job{};
  if (!keep) return close();
  read_request();
}

void ProxyConnection::close() {
  // Blocking work may still be under way; on_piece and the file handlers look at this flag when
  // they get their turn and stop.
  closed_ = true;
  stall_timer_.cancel();
  // Errors are ignored, so closing a connection that is already closed does no harm.
  boost::beast::error_code ec;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
  stream_.socket().close(ec);
}

std::string ProxyConnection::audio_head(int status, uint64_t length,
                                        const std::string& content_type,
                                        std::optional<ByteSpan> span, uint64_t total) {
  std::string head = fmt::format(
      "HTTP/1.1 {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nAccept-Ranges: bytes\r\n",
      status_line(status), content_type, length);
  if (span)
    head += fmt::format("Content-Range: bytes {}-{}/{}\r\n", span->first, span->last, total);
  if (job_.prewarm) {
    // Only looks the gain up and never resolves for it, so the header is simply left out when the
    // gain is not known yet.
    if (auto s = stream_resolution_cache().find(job_.source + ":" + job_.id); s && s->gain_db)
      head += fmt::format("X-Zevo-Gain-Db: {}\r\n", *s->gain_db);
  }
  head += job_.keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return head;
}

// Resolves the span of a body of `total` bytes; false when it answered 416.
bool ProxyConnection::choose_span(uint64_t total) {
  if (job_.range.status == RangeParse::Absent) {
    job_.partial = false;
    // A body of 1000 bytes gives the span 0-999. An empty one has no last byte, and total - 1
    // would wrap around, so the span stays unset.
    job_.span = total == 0 ? std::nullopt : std::optional(ByteSpan{0, total - 1});
    return true;
  }
  auto span = resolve_range(job_.range.bounds, total);
  if (!span) {
    // The answer is already on its way when this returns false, so the caller must return without
    // sending anything else.
    send_status(416, fmt::format("Content-Range: bytes */{}\r\n", total));
    return false;
  }
  job_.partial = true;
  job_.span = span;
  return true;
}

// ---- loudness ----

void ProxyConnection::serve_loudness() {
  bool local =
      download_file_path_for(job_.source, job_.id) || cache_file_path(job_.source, job_.id);
  std::string key = job_.source + ":" + job_.id;
  auto self = shared_from_this();
  auto job = [self, key, local, source = job_.source, id = job_.id] {
    std::optional<double> gain;
    auto hit = stream_resolution_cache().find(key);
    // A track with a local copy is not resolved just for its gain. Without a cache entry, or when
    // resolving fails, the gain stays unset and the client gets null with a 200.
    if (!hit && !local && find_provider(source)) {
      if (auto r = resolve_stream(source, id)) hit = *r;
    }
    if (hit) gain = hit->gain_db;
    net::post(self->stream_.get_executor(), [self, gain] {
      // Doubled braces are fmt's escape for single ones: a gain of -6.5 gives {"gain_db":-6.5}.
      std::string body =
          gain ? fmt::format("{{\"gain_db\":{}}}", *gain) : std::string("{\"gain_db\":null}");
      std::string head = fmt::format(
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\nConnection: "
          "{}\r\n\r\n",
          body.size(), self->job_.keep_alive ? "keep-alive" : "close");
      if (!self->job_.head_only) head += body;
      self->write_then(std::move(head), [self] { self->finish(); });
    });
  };
  // A true result is taken as a refusal: the job will not run and post an answer, so one has to be
  // sent from here.
  if (rt_.post_blocking(std::move(job))) send_status(503);
}

// ---- upstream ----

void ProxyConnection::serve_upstream() {
  auto self = shared_from_this();
  // The cache needs every byte from 0 on, so a HEAD or a single range does not fill it. A request
  // for several ranges does, since on_request has turned it into Absent.
  bool whole_request = job_.range.status == RangeParse::Absent && !job_.head_only;
  bool want_cache = whole_request && !job_.no_cache && audio_cache_enabled();
  auto job = [self, want_cache, source = job_.source, id = job_.id] {
    auto stream = resolve_stream(source, id);
    std::unique_ptr<CacheFill> fill;
    // A stream that is already a file on disk needs no second copy in the cache.
    if (stream && want_cache && (*stream)->kind != ResolvedStream::Kind::File)
      fill = CacheFill::open(source, id);
    net::post(self->stream_.get_executor(),
              [self, stream = std::make_shared<Result<StreamPtr>>(std::move(stream)),
               fill = std::shared_ptr<CacheFill>(std::move(fill))]() mutable {
                if (!*stream) return self->send_status(502);
                self->job_.stream = **stream;
                self->job_.fill = std::move(fill);
                self->start_stream();
              });
  };
  if (rt_.post_blocking(std::move(job))) send_status(503);
}

void ProxyConnection::start_stream() {
  const auto& s = *job_.stream;
  switch (s.kind) {
    case ResolvedStream::Kind::File:
      // After a second resolution the kind may have changed while a fill from the first is still
      // held.
      job_.fill.reset();
      return serve_file(s.path);
    case ResolvedStream::Kind::Whole:
    case ResolvedStream::Kind::Custom:
      return fetch_whole();
    case ResolvedStream::Kind::Ranged:
      break;
  }
  // The first piece starts where the answer starts; a suffix needs the
  // stream's length first (known in advance, or probed with one byte).
  std::optional<uint64_t> total = s.content_length;
  if (job_.range.status == RangeParse::Ok &&
      job_.range.bounds.kind == RequestedRange::Kind::Suffix) {
    // Bytes 0-0 are asked for only because the reply carries the total; on_piece then works out
    // the span and fetches the real first piece.
    if (!total) return fetch_piece(0, 0, PieceUse::Probe);
  }
  if (total) {
    // With the length known, an unsatisfiable range gets its 416 without asking upstream.
    if (!choose_span(*total)) return;
    if (!job_.span) return send_head_and_piece(std::nullopt);
    return fetch_piece(job_.span->first, piece_end(job_.span->first), PieceUse::First);
  }
  // Without a length the span stays open until the first reply brings the total. Bounds of 100-199
  // ask upstream for no more than those 100 bytes.
  uint64_t first = job_.range.status == RangeParse::Ok ? job_.range.bounds.first : 0;
  uint64_t last = piece_end(first);
  if (job_.range.status == RangeParse::Ok && job_.range.bounds.kind == RequestedRange::Kind::FromTo)
    last = std::min(last, job_.range.bounds.last);
  fetch_piece(first, last, PieceUse::First);
}

// Both ends are inclusive. If a piece were 1000 bytes, the span 0-2499 would be fetched as 0-999,
// 1000-1999 and 2000-2499.
uint64_t ProxyConnection::piece_end(uint64_t first) const {
  uint64_t end = first + kUpstreamPieceBytes - 1;
  if (job_.span) end = std::min(end, job_.span->last);
  return end;
}

void ProxyConnection::fetch_piece(uint64_t first, uint64_t last, PieceUse use) {
  auto self = shared_from_this();
  auto stream = job_.stream;
  auto fill = job_.fill;
  auto job = [self, stream, fill, first, last, use] {
    auto piece = fetch_upstream_range(*stream, first, last);
    // The cache takes the piece here, off the I/O threads; pieces of one
    // connection run one after another, so the fill has one user at a time.
    if (piece && fill && use != PieceUse::Probe && piece->status == 206 &&
        piece->first == fill->written())
      fill->write(piece->body);
    net::post(
        self->stream_.get_executor(),
        [self, use, piece = std::make_shared<Result<UpstreamPiece>>(std::move(piece))]() mutable {
          self->on_piece(std::move(*piece), use);
        });
  };
  if (rt_.post_blocking(std::move(job))) {
    if (!job_.head_sent) return send_status(503);
    close();
  }
}

void ProxyConnection::on_piece(Result<UpstreamPiece> piece, PieceUse use) {
  if (closed_) return;
  auto fail_stream = [this] {
    // Dropped without a commit, so a broken stream is not recorded as a complete cache file.
    job_.fill.reset();
    if (!job_.head_sent) return send_status(502);
    close();  // mid-body: the client sees a short body, never a whole one
  };
  if (!piece) return fail_stream();
  if (piece->status == 200) {
    // Upstream ignored Range and sent the whole stream.
    job_.fill.reset();
    // A body that starts again at byte 0 cannot be joined to one already partly sent.
    if (job_.head_sent) return close();
    // The range still holds: serve_memory cuts the requested span out of the full body.
    return serve_memory(std::make_shared<std::string>(std::move(piece->body)), piece->content_type);
  }
  if (piece->status == 416 && !job_.head_sent) {
    job_.fill.reset();
    if (piece->total)
      return send_status(416, fmt::format("Content-Range: bytes */{}\r\n", *piece->total));
    return send_status(416);
  }
  // re_resolved allows this once per request: a second 403 or 410 falls through to the check for
  // 206 below and becomes a 502.
  if ((piece->status == 403 || piece->status == 410) && !job_.head_sent && !job_.re_resolved) {
    // An expired upstream address: resolve once more and start over.
    job_.re_resolved = true;
    auto self = shared_from_this();
    auto job = [self, source = job_.source, id = job_.id] {
      auto stream = resolve_stream_again(source, id);
      net::post(self->stream_.get_executor(),
                [self, stream = std::make_shared<Result<StreamPtr>>(std::move(stream))] {
                  if (!*stream) return self->send_status(502);
                  self->job_.stream = **stream;
                  self->start_stream();
                });
    };
    if (rt_.post_blocking(std::move(job))) send_status(503);
    return;
  }
  // Without the total neither the span nor the end of the body can be worked out.
  if (piece->status != 206 || !piece->total) return fail_stream();
  uint64_t total = *piece->total;
  if (use == PieceUse::Probe) {
    if (!choose_span(total)) return;
    // Probes are sent only for suffix ranges, and for a range choose_span sets the span whenever
    // it returns true, so it can be dereferenced here.
    return fetch_piece(job_.span->first, piece_end(job_.span->first), PieceUse::First);
  }
  if (use == PieceUse::First) {
    // Worked out again even if the length was known in advance: the total in upstream's reply is
    // the one that counts.
    if (!choose_span(total)) return;
    job_.total = total;
    if (!job_.span) return send_head_and_piece(std::nullopt);
    if (piece->first != job_.span->first) return fail_stream();
    if (job_.content_type.empty())
      job_.content_type =
          piece->content_type.empty() ? sniff_content_type(piece->body) : piece->content_type;
  } else if (total != job_.total || piece->first != job_.next) {
    // The stream changed its length or the piece starts elsewhere; appending it would put wrong
    // bytes into a body whose head is already out.
    return fail_stream();
  }
  // Keep only the bytes of the answer's span.
  uint64_t keep = std::min<uint64_t>(piece->body.size(), job_.span->last + 1 - piece->first);
  piece->body.resize(static_cast<size_t>(keep));
  send_head_and_piece(std::move(piece->body));
}

void ProxyConnection::send_head_and_piece(std::optional<std::string> body) {
  std::string data;
  if (!job_.head_sent) {
    job_.head_sent = true;
    uint64_t length = job_.span ? job_.span->size() : 0;
    data = audio_head(
        job_.partial ? 206 : 200, length,
        job_.content_type.empty() ? std::string("application/octet-stream") : job_.content_type,
        job_.partial ? job_.span : std::nullopt, job_.total);
    job_.next = job_.span ? job_.span->first : 0;
    // A HEAD request stops here, even though a piece was fetched to learn the length and type.
    if (job_.head_only || !job_.span) {
      job_.fill.reset();
      return write_then(std::move(data), [this] { finish(); });
    }
  }
  if (body) {
    job_.next += body->size();
    data += *body;
  }
  // For the span 0-999, next is 1000 after the last piece and so lies past the end.
  bool last = !job_.span || job_.next > job_.span->last;
  write_then(std::move(data), [this, last] {
    // The next piece is fetched only after this one is written, so a slow client holds back the
    // upstream reads and pieces do not pile up in memory. The fill is committed only once the last
    // write has succeeded.
    if (!last) return fetch_piece(job_.next, piece_end(job_.next), PieceUse::Next);
    commit_fill();
    finish();
  });
}

void ProxyConnection::commit_fill() {
  auto fill = std::move(job_.fill);
  if (!fill) return;
  // Copied because finish() resets job_, possibly before the posted job runs.
  uint64_t total = job_.total;
  // Moving into place trims the cache, which lists a folder: off the I/O threads.
  if (rt_.post_blocking([fill, total] { fill->commit(total); })) fill.reset();
}

void ProxyConnection::fetch_whole() {
  auto self = shared_from_this();
  auto stream = job_.stream;
  auto fill = job_.fill;
  auto job = [self, stream, fill] {
    auto piece = fetch_upstream_whole(*stream);
    // The cache is filled before the client gets a byte, so the file is complete even if the
    // client leaves early.
    if (piece && fill && piece->status == 200) {
      fill->write(piece->body);
      fill->commit(piece->body.size());
    }
    net::post(self->stream_.get_executor(),
              [self, piece = std::make_shared<Result<UpstreamPiece>>(std::move(piece))] {
                self->job_.fill.reset();
                // Unlike the piecewise path there is no second resolution here: every status but
                // 200 becomes a 502.
                if (!*piece || (*piece)->status != 200) return self->send_status(502);
                self->serve_memory(std::make_shared<std::string>(std::move((*piece)->body)),
                                   (*piece)->content_type);
              });
  };
  if (rt_.post_blocking(std::move(job))) send_status(503);
}

void ProxyConnection::serve_memory(std::shared_ptr<std::string> body, std::string content_type) {
  uint64_t total = body->size();
  if (!choose_span(total)) return;
  if (content_type.empty()) content_type = sniff_content_type(*body);
  // A HEAD answer reports the same length as a GET would, though no body follows.
  uint64_t length = job_.span ? job_.span->size() : 0;
  std::string data = audio_head(job_.partial ? 206 : 200, length, content_type,
                                job_.partial ? job_.span : std::nullopt, total);
  job_.head_sent = true;
  if (!job_.head_only && job_.span) data.append(*body, job_.span->first, job_.span->size());
  write_then(std::move(data), [this] { finish(); });
}

}  // namespace zevo::core
