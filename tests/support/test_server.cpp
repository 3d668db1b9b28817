/*
 * Implements the scripted loopback server that tests talk to: the reply builders, the route
 * tables, the request log and the start and stop of the server's threads. A test fills the tables
 * through route(), serve_dir() or websocket(), and answer() and ws_script() look a request up in
 * them. The log functions append what arrived, and the wait functions sleep until the log is long
 * enough. Two mutexes split the shared state: routes_mutex guards both route tables, log_mutex
 * guards the logs and the connection count. Lookups hand out copies, so the tables may change
 * while a request is being answered.
 */
#include "tests/support/test_server.h"

#include <boost/asio/ssl.hpp>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_certs.h"
#include "tests/support/test_server_impl.h"

namespace zevo::test {

namespace asio = boost::asio;

// A status without a case here gets "Unknown", so a test that needs the right phrase for another
// code adds a case or sets the reply's own reason.
std::string_view reason_phrase(int s) {
  switch (s) {
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
  }
}

// Only the last extension counts, in lower case: "Song.MP3" gives ".mp3" and so audio/mpeg. No
// extension, or one that the table lacks, falls through to application/octet-stream.
std::string content_type_for(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> kTypes[] = {
      {".json", "application/json"}, {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"}, {".lrc", "text/plain; charset=utf-8"}, {".xml", "application/xml"},
      {".js", "application/javascript"}, {".mp3", "audio/mpeg"}, {".aac", "audio/aac"}, {".m4a", "audio/mp4"},
      {".mp4", "audio/mp4"}, {".ogg", "audio/ogg"}, {".opus", "audio/ogg"}, {".flac", "audio/flac"},
      {".wav", "audio/wav"}, {".webm", "audio/webm"}, {".png", "image/png"}, {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"}, {".webp", "image/webp"}, {".svg", "image/svg+xml"}, {".m3u8", "application/vnd.apple.mpegurl"},
  };
  for (auto [e, t] : kTypes)
    if (ext == e) return t;
  return "application/octet-stream";
}

// RecordedRequest

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (core::ascii_iequals(k, name)) return v;
  return std::nullopt;
}

namespace {

// Decodes form-style text: "a%20b+c" becomes "a b c". A "%" without two hex digits after it is
// kept as it stands, so "100%" and "%zz" come out unchanged and std::stoi never sees text it would
// throw on.
std::string percent_decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// Walks the query pair by pair and returns the first match. Names are decoded before they are
// compared. A pair is split at its first "=", so "b=x=y" gives "x=y" for b. A name without "="
// gives an empty string, while nullopt means that the name does not occur.
std::optional<std::string> RecordedRequest::query_param(std::string_view name) const {
  std::string_view q = query;
  while (!q.empty()) {
    size_t amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    size_t eq = pair.find('=');
    if (percent_decode(pair.substr(0, eq)) == name)
      return eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
    // No "&" is left, so this was the last pair; going on would add 1 to npos and never shorten
    // the query.
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

// Reply

Reply Reply::text(int status, std::string body, std::string content_type) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", std::move(content_type));
  return r;
}

Reply Reply::json(std::string body, int status) { return text(status, std::move(body), "application/json"); }

Reply Reply::bytes(std::string body, std::string content_type) { return text(200, std::move(body), std::move(content_type)); }

Reply Reply::status_only(int status) {
  Reply r;
  r.status = status;
  return r;
}

Reply Reply::redirect(int status, std::string location) {
  Reply r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

// Reads the whole file now, so a reply stored with route() keeps these bytes even if the file
// changes later. The handler in serve_dir() calls this for each request and so sees the current
// file.
Reply Reply::file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("test server: can't read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  Reply r = bytes(ss.str(), content_type_for(p));
  r.ranges = true;
  return r;
}

Reply Reply::dropped() {
  Reply r;
  r.drop = Drop::BeforeHead;
  return r;
}

// Appends and never replaces: a name given twice is in the list twice. Like the other modifiers it
// returns a reference to this reply, so a chain begun on a temporary must be copied or passed on
// within the same statement.
Reply& Reply::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}
Reply& Reply::with_delay(std::chrono::milliseconds d) {
  delay = d;
  return *this;
}
Reply& Reply::in_chunks(size_t size, std::chrono::milliseconds delay_between) {
  chunk_size = size;
  chunk_delay = delay_between;
  return *this;
}
Reply& Reply::with_chunked_encoding() {
  chunked = true;
  return *this;
}
Reply& Reply::with_ranges() {
  ranges = true;
  return *this;
}
Reply& Reply::drop_mid_body(size_t after_bytes) {
  drop = Drop::MidBody;
  drop_after = after_bytes;
  return *this;
}

// An absolute argument would replace the fixtures folder instead of extending it, as path's
// operator/ does, so the argument must not begin with "/".
std::filesystem::path fixture(std::string_view relative) {
  return std::filesystem::path(ZEVO_TEST_FIXTURES_DIR) / std::string(relative);
}

// Impl

TestServer::Impl::Impl(Options o) : opts(o) {
  if (opts.tls) {
    TestCertificates certs = make_test_certificates();
    // The CA goes to a file because clients are given a path to trust; the folder is held by this
    // object and lives as long as it does. The server's certificate and key are loaded straight
    // from memory.
    cert_dir = std::make_unique<TempDir>();
    ca_path = cert_dir->path() / "ca.pem";
    write_file(ca_path, certs.ca_pem);
    ssl = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    ssl->use_certificate_chain(asio::buffer(certs.cert_pem));
    ssl->use_private_key(asio::buffer(certs.key_pem), asio::ssl::context::pem);
  }
  io = std::make_unique<asio::io_context>();
  // Port 0 lets the system pick a free port, so servers can run side by side; the number is known
  // only after the bind and is read back from the socket.
  acceptor = std::make_unique<asio::ip::tcp::acceptor>(
      *io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  port = acceptor->local_endpoint().port();
  // run() returns as soon as the context has no work, so accepting has to begin before the threads
  // do.
  start_accepting();
  // Zero or a negative thread count still gives one thread.
  int n = std::max(1, opts.threads);
  for (int i = 0; i < n; ++i) threads.emplace_back([this] {
      for (;;) {
        try {
          // An exception thrown by a handler comes out of run(). Catching it and calling run()
          // again keeps the thread serving; a normal return, as after stop(), ends it.
          io->run();
          return;
        } catch (...) {
        }
      }
    });
}

TestServer::Impl::~Impl() {
  // The order matters: stop() makes run() return, the joins make sure that no thread still uses
  // the context, and the acceptor goes before the context it refers to. A handler that is still
  // running holds up its join until it returns.
  io->stop();
  for (auto& t : threads) t.join();
  acceptor.reset();
  io.reset();  // drops the remaining coroutine frames and their sockets
}

// Picks one route under the lock, then answers outside it. With prefixes "/a/" and "/a/b/", a
// request for "/a/b/c" gets the second whichever was added first. An exact "/a/b/c" beats both.
Reply TestServer::Impl::answer(const RecordedRequest& req) {
  const Route* best = nullptr;
  Handler handler;
  std::optional<Reply> reply;
  {
    std::lock_guard lock(routes_mutex);
    for (const auto& r : routes) {
      // A GET route also takes HEAD, but a HEAD route does not take GET. The method only filters:
      // a later "*" route replaces an earlier GET route of the same kind and path.
      if (r.method != "*" && r.method != req.method && !(r.method == "GET" && req.method == "HEAD")) continue;
      bool match = r.prefix ? req.path.starts_with(r.path) : req.path == r.path;
      if (!match) continue;
      // Exact beats prefix; longer prefix beats shorter; later beats earlier.
      if (best && best->prefix == false && r.prefix) continue;
      // Strictly shorter, so a prefix of equal length added later still takes over.
      if (best && best->prefix && r.prefix && r.path.size() < best->path.size()) continue;
      best = &r;
    }
    if (best) {
      // best points into the vector, which another thread may grow or clear once the lock is
      // released, so the handler or reply is copied here. Calling the handler without the lock
      // also lets it add or clear routes itself without a deadlock.
      handler = best->handler;
      reply = best->reply;
    }
  }
  if (handler) return handler(req);
  if (reply) return *reply;
  return Reply::text(404, "no route for " + req.method + " " + req.path);
}

std::optional<WsScript> TestServer::Impl::ws_script(std::string_view path) {
  std::lock_guard lock(routes_mutex);
  auto it = ws_routes.find(std::string(path));
  if (it == ws_routes.end()) return std::nullopt;
  return it->second;
}

// The request log, the WebSocket messages and the close codes share one condition variable, so
// each entry wakes all waiters and each waiter checks its own count again.
void TestServer::Impl::log(RecordedRequest req) {
  std::lock_guard lock(log_mutex);
  log_entries.push_back(std::move(req));
  log_cv.notify_all();
}

void TestServer::Impl::log_ws(std::string path, WsMessage msg) {
  std::lock_guard lock(log_mutex);
  ws_messages.push_back({std::move(path), std::move(msg)});
  log_cv.notify_all();
}

void TestServer::Impl::log_ws_close(uint16_t code) {
  std::lock_guard lock(log_mutex);
  ws_close_codes.push_back(code);
  log_cv.notify_all();
}

// TestServer

TestServer::TestServer() : TestServer(Options{}) {}
TestServer::TestServer(Options opts) : impl_(std::make_unique<Impl>(opts)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
TestServer::~TestServer() = default;

uint16_t TestServer::port() const { return impl_->port; }
bool TestServer::tls() const { return impl_->opts.tls; }
std::string TestServer::base_url() const {
  return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
}
std::string TestServer::url(std::string_view path_and_query) const { return base_url() + std::string(path_and_query); }
std::string TestServer::ws_url(std::string_view path) const {
  return std::string(tls() ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port()) + std::string(path);
}
const std::filesystem::path& TestServer::ca_file() const { return impl_->ca_path; }

void TestServer::route(std::string method, std::string path, Reply reply) {
  std::lock_guard lock(impl_->routes_mutex);
  impl_->routes.push_back({std::move(method), std::move(path), false, std::move(reply), {}});
}
void TestServer::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(impl_->routes_mutex);
  impl_->routes.push_back({std::move(method), std::move(path), false, std::nullopt, std::move(handler)});
}
void TestServer::route_prefix(std::string method, std::string prefix, Reply reply) {
  std::lock_guard lock(impl_->routes_mutex);
  impl_->routes.push_back({std::move(method), std::move(prefix), true, std::move(reply), {}});
}
void TestServer::route_prefix(std::string method, std::string prefix, Handler handler) {
  std::lock_guard lock(impl_->routes_mutex);
  impl_->routes.push_back({std::move(method), std::move(prefix), true, std::nullopt, std::move(handler)});
}

void TestServer::serve_dir(std::string prefix, std::filesystem::path dir) {
  // Resolved once, at registration, so a later change of the working directory does not move a
  // relative dir.
  auto root = std::filesystem::weakly_canonical(dir);
  route_prefix("GET", prefix, [prefix, root](const RecordedRequest& req) {
    // The route matched on this prefix, so the path is at least that long and substr cannot throw.
    // Decoding comes before the containment check, so "%2e%2e/" is judged as "../".
    std::string rel = percent_decode(std::string_view(req.path).substr(prefix.size()));
    auto candidate = std::filesystem::weakly_canonical(root / rel);
    // Compares whole path components after symbolic links and ".." are resolved. With root /t/dir,
    // "../key" becomes /t/key and differs at "dir", so it gets 404. A sibling such as /t/dir2 does
    // not match either, as it would in a plain string comparison.
    auto [r, c] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    if (r != root.end() || !std::filesystem::is_regular_file(candidate))
      return Reply::text(404, "not found");
    return Reply::file(candidate);
  });
}

void TestServer::serve_fixtures(std::string prefix) { serve_dir(std::move(prefix), ZEVO_TEST_FIXTURES_DIR); }

void TestServer::clear_routes() {
  std::lock_guard lock(impl_->routes_mutex);
  impl_->routes.clear();
  impl_->ws_routes.clear();
}

// Unlike route(), which appends, this overwrites the script already stored for the path.
void TestServer::websocket(std::string path, WsScript script) {
  std::lock_guard lock(impl_->routes_mutex);
  impl_->ws_routes[std::move(path)] = std::move(script);
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->log_entries;
}

size_t TestServer::request_count() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->log_entries.size();
}

// Counts what the log holds now, so entries from before a clear_log() do not count. Returns at
// once when n are already there, and false when the timeout passes first.
bool TestServer::wait_for_requests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->log_mutex);
  return impl_->log_cv.wait_for(lock, timeout, [&] { return impl_->log_entries.size() >= n; });
}

// Leaves the connection count alone: connection_count() goes on from its old value, so compare it
// with a value taken earlier.
void TestServer::clear_log() {
  std::lock_guard lock(impl_->log_mutex);
  impl_->log_entries.clear();
  impl_->ws_messages.clear();
  impl_->ws_close_codes.clear();
}

size_t TestServer::connection_count() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->connections;
}

std::vector<ReceivedWsMessage> TestServer::ws_received() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->ws_messages;
}

bool TestServer::wait_for_ws_messages(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->log_mutex);
  return impl_->log_cv.wait_for(lock, timeout, [&] { return impl_->ws_messages.size() >= n; });
}

std::vector<uint16_t> TestServer::ws_client_close_codes() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->ws_close_codes;
}

}  // namespace zevo::test
