// The server's connections: accept loop, HTTP/1.1 exchanges and WebSocket
// sessions, as coroutines on the server's io_context. Each connection runs on
// its own strand.

#include <utility>  // before Asio: its awaitable uses std::exchange

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>

#include <fmt/format.h>

#include "tests/support/test_server_impl.h"

namespace zevo::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::use_awaitable;
using boost::system::error_code;

// One open WebSocket connection. Everything but `path` and `ex` is touched
// only on the connection's strand.
struct WsSession {
  // An entry is a close frame when `close_code` is set and a message otherwise; ws_writer checks
  // the code first.
  struct Outgoing {
    WsMessage message;
    std::optional<uint16_t> close_code;
    std::string close_reason;
  };

  WsSession(std::string p, asio::any_io_executor e) : path(std::move(p)), ex(e), wake(e) {}
  virtual ~WsSession() = default;

  // Runs on the strand, since ws_writer takes from the same deque without a lock. Messages go in
  // ahead of the close: a step with two messages and a close code queues three entries, the close
  // last. A cancel with no wait pending does nothing, and no step is lost by it, because ws_writer
  // looks at the outbox before it waits.
  void push_step(const WsStep& step) {
    for (const auto& m : step.send) outbox.push_back({m, std::nullopt, {}});
    if (step.close_code) outbox.push_back({{}, step.close_code, step.close_reason});
    wake.cancel();
  }

  const std::string path;
  std::string label;  // set before the session is added
  const asio::any_io_executor ex;
  // A signal rather than a clock: ws_writer waits on it with no deadline in reach, and cancel()
  // ends that wait.
  asio::steady_timer wake;
  std::deque<Outgoing> outbox;
  // Set when serve_ws stops reading; ws_writer then ends once the outbox is empty or a write
  // fails.
  bool done = false;
  bool server_closing = false;  // the server sent the first close frame
  virtual void drop() = 0;      // on the strand: closes the socket, no close frame
};

namespace {

// Adds the stream type, plain or TLS, so that the server's session list can hold both kinds as
// WsSession.
template <class Stream>
struct WsConn : WsSession {
  // The base is built before `ws`, so the executor is read from `s` before `s` is moved from.
  WsConn(std::string p, Stream&& s)
      : WsSession(std::move(p), s.get_executor()), ws(std::move(s)) {}
  void drop() override;
  websocket::stream<Stream> ws;
};

// Closes the TCP socket beneath any TLS or WebSocket layer, so the peer gets neither a TLS
// close_notify nor a close frame. Errors are ignored because the peer may have gone first.
template <class Stream>
void close_lowest(Stream& s) {
  error_code ignored;
  beast::get_lowest_layer(s).shutdown(asio::socket_base::shutdown_both, ignored);
  beast::get_lowest_layer(s).close(ignored);
}

// The read pending in serve_ws then fails with an error other than websocket::error::closed, so no
// close code is logged.
template <class Stream>
void WsConn<Stream>::drop() {
  close_lowest(ws.next_layer());
}

// The part of a static body a Range header asks for. nullopt: serve it
// whole (no header, or one this server does not parse).
struct RangePick {
  // When false, `first` and `last` mean nothing. Otherwise both are inclusive offsets within the
  // body.
  bool satisfiable = true;
  uint64_t first = 0, last = 0;
};

// Takes a single range in the forms a-b, a- and -n. With size 10, "bytes=2-4" gives 2 to 4,
// "bytes=7-" and "bytes=-3" both give 7 to 9, and "bytes=10-" is unsatisfiable.
std::optional<RangePick> pick_range(std::string_view header, uint64_t size) {
  if (!header.starts_with("bytes=")) return std::nullopt;
  std::string_view rangeSet = header.substr(6);
  if (rangeSet.find(',') != std::string_view::npos) return std::nullopt;
  size_t dash = rangeSet.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto num = [](std::string_view s) -> std::optional<uint64_t> {
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so the sum below
    // cannot overflow.
    if (s.empty() || s.size() > 19) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
  };
  std::string_view a = rangeSet.substr(0, dash), b = rangeSet.substr(dash + 1);
  RangePick p;
  if (a.empty()) {  // suffix: the last n bytes
    auto n = num(b);
    if (!n) return std::nullopt;
    if (*n == 0 || size == 0) return RangePick{false, 0, 0};
    p.first = *n >= size ? 0 : size - *n;
    p.last = size - 1;
    return p;
  }
  auto first = num(a);
  if (!first) return std::nullopt;
  // An empty body ends here for every start, so `size - 1` below cannot wrap round.
  if (*first >= size) return RangePick{false, 0, 0};
  p.first = *first;
  p.last = size - 1;
  if (!b.empty()) {
    auto last = num(b);
    if (!last || *last < *first) return std::nullopt;
    // An end past the body is cut to its last byte: with size 10, "bytes=5-99" gives 5 to 9.
    p.last = std::min(*last, size - 1);
  }
  return p;
}

// Applies Range to a static body; may turn the answer into 206 or 416.
void apply_range(Reply& r, const RecordedRequest& req) {
  if (!r.ranges || r.status != 200) return;
  r.headers.emplace_back("Accept-Ranges", "bytes");
  auto h = req.header("Range");
  if (!h) return;
  auto pick = pick_range(*h, r.body.size());
  if (!pick) return;
  if (!pick->satisfiable) {
    r.status = 416;
    // Content-Range carries the full size, so it is formatted before the body is cleared.
    r.headers.emplace_back("Content-Range", fmt::format("bytes */{}", r.body.size()));
    r.body.clear();
    return;
  }
  r.status = 206;
  r.headers.emplace_back("Content-Range", fmt::format("bytes {}-{}/{}", pick->first, pick->last, r.body.size()));
  // Both ends are inclusive, hence the + 1: 2 to 4 is three bytes.
  r.body = r.body.substr(pick->first, pick->last - pick->first + 1);
}

bool has_header(const HeaderList& h, std::string_view name) {
  for (const auto& [k, v] : h)
    if (core::ascii_iequals(k, name)) return true;
  return false;
}

// Reports a failed write as false instead of throwing. The data is not copied, so the caller keeps
// it alive until the await returns.
template <class Stream>
asio::awaitable<bool> write_all(Stream& s, std::string_view data) {
  error_code ec;
  co_await asio::async_write(s, asio::buffer(data.data(), data.size()), asio::redirect_error(use_awaitable, ec));
  co_return !ec;
}

// Writes one scripted answer. Returns whether the connection may be reused.
template <class Stream>
asio::awaitable<bool> write_reply(Stream& s, Reply r, const RecordedRequest& req, bool keep_alive) {
  auto ex = co_await asio::this_coro::executor;
  asio::steady_timer timer(ex);
  if (r.delay.count() > 0) {
    timer.expires_after(r.delay);
    error_code ec;
    co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
  }
  if (r.drop == Reply::Drop::BeforeHead) {
    close_lowest(s);
    co_return false;
  }
  // Has to come before the head is built: it changes the status, the headers and the body size
  // that Content-Length is taken from.
  apply_range(r, req);
  // These answers end after the head. A HEAD answer still announces the length its body would
  // have.
  const bool head_only = req.method == "HEAD" || r.status == 204 || r.status == 304 || r.status < 200;
  std::string head = fmt::format("HTTP/1.1 {} {}\r\n", r.status,
                                 r.reason.empty() ? reason_phrase(r.status) : std::string_view(r.reason));
  for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
  // A Content-Length scripted in the reply is sent as it stands, even when it differs from the
  // body's size.
  if (r.chunked) head += "Transfer-Encoding: chunked\r\n";
  else if (!has_header(r.headers, "Content-Length") && r.status >= 200 && r.status != 204 && r.status != 304)
    head += fmt::format("Content-Length: {}\r\n", r.body.size());
  if (!keep_alive || r.drop != Reply::Drop::None) head += "Connection: close\r\n";
  head += "\r\n";
  const bool head_sent = co_await write_all(s, head);
  if (!head_sent) co_return false;
  if (head_only) co_return keep_alive && r.drop == Reply::Drop::None;

  std::string_view body = r.body;
  // `drop_after` counts body bytes, not chunk framing. A 10-byte body with `drop_after` 4
  // announces 10 bytes, sends 4 and closes.
  size_t limit = r.drop == Reply::Drop::MidBody ? std::min(r.drop_after, body.size()) : body.size();
  // At least 1, so each pass of the loop advances and no zero-size chunk, which would end a
  // chunked body, is written. A 10-byte body with `chunk_size` 4 goes out as 4, 4 and 2.
  size_t piece = r.chunk_size == 0 ? std::max<size_t>(body.size(), 1) : r.chunk_size;
  size_t sent = 0;
  bool first = true;
  while (sent < limit) {
    if (!first && r.chunk_delay.count() > 0) {
      timer.expires_after(r.chunk_delay);
      error_code ec;
      co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
    }
    first = false;
    size_t n = std::min(piece, limit - sent);
    std::string_view part = body.substr(sent, n);
    std::string out;
    if (r.chunked) out = fmt::format("{:x}\r\n{}\r\n", part.size(), part);
    else out = std::string(part);
    const bool part_sent = co_await write_all(s, out);
    if (!part_sent) co_return false;
    sent += n;
  }
  // Comes before the final chunk is written, so a chunked body cut here is left visibly
  // incomplete.
  if (r.drop == Reply::Drop::MidBody) {
    close_lowest(s);
    co_return false;
  }
  if (r.chunked) {
    const bool end_sent = co_await write_all(s, "0\r\n\r\n");
    if (!end_sent) co_return false;
  }
  co_return keep_alive;
}

// The session's only sender: Beast allows one write at a time, so everything else queues in the
// outbox. Holding `c` keeps the connection alive while a write or wait is pending.
template <class Stream>
asio::awaitable<void> ws_writer(std::shared_ptr<WsConn<Stream>> c) {
  for (;;) {
    while (!c->outbox.empty()) {
      // Moved into this frame because async_write needs the data to stay in place until it
      // completes.
      WsSession::Outgoing out = std::move(c->outbox.front());
      c->outbox.pop_front();
      error_code ec;
      if (out.close_code) {
        websocket::close_reason reason;
        reason.code = *out.close_code;
        reason.reason = out.close_reason;
        // Set before the close starts, because serve_ws may see the connection end while
        // async_close is still under way. Entries queued behind the close are never sent.
        c->server_closing = true;
        co_await c->ws.async_close(reason, asio::redirect_error(use_awaitable, ec));
        co_return;
      }
      c->ws.binary(out.message.binary);
      co_await c->ws.async_write(asio::buffer(out.message.data), asio::redirect_error(use_awaitable, ec));
      if (ec) co_return;
    }
    if (c->done) co_return;
    // Nothing suspends between the empty check and this wait, and pushes run on the same strand,
    // so no wake-up falls in between.
    c->wake.expires_at(asio::steady_timer::time_point::max());
    error_code ec;
    co_await c->wake.async_wait(asio::redirect_error(use_awaitable, ec));
  }
}

template <class Stream>
asio::awaitable<void> serve_ws(TestServer::Impl& srv, Stream stream, http::request<http::string_body> req,
                               WsScript script, std::string path, std::string label) {
  auto c = std::make_shared<WsConn<Stream>>(path, std::move(stream));
  c->label = std::move(label);
  // Runs during async_accept; `script` is a parameter of this coroutine, so the reference outlives
  // the handshake.
  c->ws.set_option(websocket::stream_base::decorator([&](websocket::response_type& res) {
    for (const auto& [k, v] : script.response_headers) res.set(k, v);
  }));
  error_code ec;
  co_await c->ws.async_accept(req, asio::redirect_error(use_awaitable, ec));
  if (ec) co_return;
  // Only after the handshake, so sessions that are counted or sent to are open ones. The label is
  // already set, and other threads read it from here on.
  srv.add_session(c);
  c->push_step(script.on_connect);
  asio::co_spawn(c->ex, ws_writer(c), asio::detached);
  beast::flat_buffer buf;
  for (;;) {
    buf.clear();
    co_await c->ws.async_read(buf, asio::redirect_error(use_awaitable, ec));
    if (ec) {
      // Records only closes the client began, not its answer to the server's own close frame.
      if (ec == websocket::error::closed && !c->server_closing) srv.log_ws_close(c->ws.reason().code);
      break;
    }
    WsMessage msg{beast::buffers_to_string(buf.data()), c->ws.got_binary()};
    srv.log_ws(path, msg);
    // The echo is queued before the handler's step, so the client receives it first.
    if (script.echo) c->push_step(WsStep{{msg}, std::nullopt, {}});
    if (script.on_message) {
      try {
        c->push_step(script.on_message(msg));
      } catch (...) {
        c->push_step(WsStep{{}, 1011, "handler failed"});
      }
    }
  }
  // `done` is set before the cancel, so that the woken ws_writer finds it and ends.
  c->done = true;
  c->wake.cancel();
  srv.remove_session(c.get());
}

template <class Stream>
asio::awaitable<void> serve_http(TestServer::Impl& srv, Stream stream) {
  beast::flat_buffer buf;
  for (;;) {
    // A parser serves one message only, while `buf` lives across the loop because it may already
    // hold the start of the next request.
    http::request_parser<http::string_body> parser;
    parser.body_limit(64u << 20);
    error_code ec;
    co_await http::async_read(stream, buf, parser, asio::redirect_error(use_awaitable, ec));
    if (ec) break;
    http::request<http::string_body> req = parser.release();
    RecordedRequest rec;
    rec.method = std::string(req.method_string());
    rec.target = std::string(req.target());
    // "/a?x=1" gives path "/a" and query "x=1"; with no '?', the path is the whole target.
    size_t q = rec.target.find('?');
    rec.path = rec.target.substr(0, q);
    if (q != std::string::npos) rec.query = rec.target.substr(q + 1);
    for (const auto& f : req) rec.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    rec.body = req.body();

    if (websocket::is_upgrade(req)) {
      // An upgrade request for a path with no script falls through and is answered as plain HTTP.
      if (auto script = srv.ws_script(rec.path)) {
        rec.websocket = true;
        srv.log(rec);
        // Filled in by the try block and written after it, since co_await is not allowed inside a
        // catch handler.
        std::optional<Reply> refusal;
        try {
          if (script->admit) refusal = script->admit(rec);
        } catch (const std::exception& e) {
          refusal = Reply::text(500, std::string("handler failed: ") + e.what());
        }
        if (refusal) {
          co_await write_reply(stream, std::move(*refusal), rec, false);
          close_lowest(stream);
          co_return;
        }
        std::string label = script->label ? script->label(rec) : std::string();
        co_await serve_ws(srv, std::move(stream), std::move(req), std::move(*script), rec.path,
                          std::move(label));
        co_return;
      }
    }
    // Logged before the answer goes out, so a test that has its reply also finds the request in
    // the log.
    srv.log(rec);
    Reply reply;
    try {
      reply = srv.answer(rec);
    } catch (const std::exception& e) {
      reply = Reply::text(500, std::string("handler failed: ") + e.what());
    }
    const bool replied = co_await write_reply(stream, std::move(reply), rec, req.keep_alive());
    if (!replied) co_return;
  }
  close_lowest(stream);
}

template <class Socket>
asio::awaitable<void> serve_connection(TestServer::Impl& srv, Socket sock) {
  try {
    if (srv.ssl) {
      asio::ssl::stream<Socket> tls(std::move(sock), *srv.ssl);
      error_code ec;
      co_await tls.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
      if (ec) co_return;
      co_await serve_http(srv, std::move(tls));
    } else {
      co_await serve_http(srv, std::move(sock));
    }
  } catch (...) {
    // A test server connection never takes the server down.
  }
}

// Gives each socket a strand as its executor, so the handlers of one connection never run at the
// same time. Errors other than a cancelled accept or a closed acceptor are skipped and the loop
// goes on.
asio::awaitable<void> accept_loop(TestServer::Impl& srv) {
  for (;;) {
    error_code ec;
    auto sock = co_await srv.acceptor->async_accept(asio::make_strand(*srv.io), asio::redirect_error(use_awaitable, ec));
    if (ec) {
      if (ec == asio::error::operation_aborted || !srv.acceptor->is_open()) co_return;
      continue;
    }
    {
      // Counts accepted sockets, including those whose TLS handshake later fails.
      std::lock_guard lock(srv.log_mutex);
      ++srv.connections;
    }
    // Answers are written head then body; without this, Nagle holds the body
    // until the client's delayed ACK (about 40 ms a request on loopback).
    sock.set_option(asio::ip::tcp::no_delay(true), ec);
    auto ex = sock.get_executor();
    asio::co_spawn(ex, serve_connection(srv, std::move(sock)), asio::detached);
  }
}

}  // namespace

void TestServer::Impl::start_accepting() { asio::co_spawn(*io, accept_loop(*this), asio::detached); }

void TestServer::Impl::add_session(const std::shared_ptr<WsSession>& s) {
  std::lock_guard lock(ws_mutex);
  sessions.emplace_back(s->path, s);
  ws_cv.notify_all();
}

// Also sweeps out entries whose session is already destroyed.
void TestServer::Impl::remove_session(const WsSession* s) {
  std::lock_guard lock(ws_mutex);
  std::erase_if(sessions, [&](const auto& e) {
    auto p = e.second.lock();
    return !p || p.get() == s;
  });
  ws_cv.notify_all();
}

namespace {

// Returns owning pointers, so callers can post to the sessions after ws_mutex is released without
// them being destroyed meanwhile.
std::vector<std::shared_ptr<WsSession>> sessions_on(TestServer::Impl& srv, std::string_view path) {
  std::lock_guard lock(srv.ws_mutex);
  std::vector<std::shared_ptr<WsSession>> out;
  for (const auto& [p, w] : srv.sessions)
    if (p == path)
      if (auto s = w.lock()) out.push_back(std::move(s));
  return out;
}

}  // namespace

// Callable from any thread: the push is posted to the session's strand, and the lambda owns copies
// of the session pointer and the message.
void TestServer::ws_send(std::string_view path, WsMessage message) {
  for (auto& s : sessions_on(*impl_, path))
    asio::post(s->ex, [s, message] { s->push_step(WsStep{{message}, std::nullopt, {}}); });
}

void TestServer::ws_send_to(std::string_view path, std::string_view label, WsMessage message) {
  for (auto& s : sessions_on(*impl_, path))
    if (s->label == label)
      asio::post(s->ex, [s, message] { s->push_step(WsStep{{message}, std::nullopt, {}}); });
}

void TestServer::ws_drop(std::string_view path) {
  for (auto& s : sessions_on(*impl_, path)) asio::post(s->ex, [s] { s->drop(); });
}

// The close queues behind messages already waiting, which go out first; ws_drop cuts them off.
void TestServer::ws_close(std::string_view path, uint16_t code, std::string reason) {
  for (auto& s : sessions_on(*impl_, path))
    asio::post(s->ex, [s, code, reason] { s->push_step(WsStep{{}, code, reason}); });
}

size_t TestServer::ws_connections(std::string_view path) const { return sessions_on(*impl_, path).size(); }

// Sessions already open count at once, and more than `n` is enough. Returns false if the timeout
// passes first.
bool TestServer::wait_for_ws_connections(std::string_view path, size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->ws_mutex);
  return impl_->ws_cv.wait_for(lock, timeout, [&] {
    size_t count = 0;
    for (const auto& [p, w] : impl_->sessions)
      if (p == path && !w.expired()) ++count;
    return count >= n;
  });
}

}  // namespace zevo::test
