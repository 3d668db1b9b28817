#pragma once
// A loopback HTTP/1.1 (and WebSocket) server for tests: 127.0.0.1, an
// ephemeral port, its own threads. Each test scripts the routes it needs and
// reads back what the client sent.
//
//   zevo::test::TestServer server;
//   server.route("GET", "/search", Reply::json(R"({"items":[]})"));
//   server.route_prefix("GET", "/audio/", Reply::file(fixture("a.mp3")));
//   call_the_code(server.url("/search?q=x"));
//   auto log = server.requests();
//
// With Options{.tls = true} it speaks HTTPS with a certificate for 127.0.0.1
// and localhost issued by a CA made for this server; ca_file() names that
// CA's PEM file for clients to trust (e.g. ZEVO_TEST_CA_FILE).
//
// Thread safety: every method may be called from any thread while the server
// runs. Handlers run on the server's threads.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zevo::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // target before "?"
  std::string query;   // target after "?", without it
  HeaderList headers;  // in wire order
  std::string body;
  bool websocket = false;  // an upgrade to a WebSocket route

  // First header of that name (ASCII case-insensitive).
  std::optional<std::string> header(std::string_view name) const;
  // The decoded value of one query parameter ("+" and %XX decoded).
  std::optional<std::string> query_param(std::string_view name) const;
};

// A scripted answer.
struct Reply {
  enum class Drop {
    None,
    BeforeHead,  // close the connection without answering
    MidBody,     // close after `drop_after` body bytes
  };

  int status = 200;
  std::string reason;  // empty: the standard phrase
  HeaderList headers;  // Content-Length is added unless chunked or given here
  std::string body;
  std::chrono::milliseconds delay{0};        // before the head
  std::chrono::milliseconds chunk_delay{0};  // before each body piece after the first
  size_t chunk_size = 0;                     // 0: the body in one piece
  bool chunked = false;                      // Transfer-Encoding: chunked
  bool ranges = false;  // honour Range on this body: 206 + Content-Range, or 416
  Drop drop = Drop::None;
  size_t drop_after = 0;

  static Reply text(int status, std::string body, std::string content_type = "text/plain; charset=utf-8");
  static Reply json(std::string body, int status = 200);
  static Reply bytes(std::string body, std::string content_type = "application/octet-stream");
  static Reply status_only(int status);
  static Reply redirect(int status, std::string location);
  // The file's bytes with a Content-Type from its extension and Range support.
  // Throws std::runtime_error when it can't be read.
  static Reply file(const std::filesystem::path& p);
  static Reply dropped();

  Reply& header(std::string name, std::string value);
  Reply& with_delay(std::chrono::milliseconds d);
  Reply& in_chunks(size_t size, std::chrono::milliseconds delay_between = {});
  Reply& with_chunked_encoding();
  Reply& with_ranges();
  Reply& drop_mid_body(size_t after_bytes);
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// WebSocket scripting.
struct WsMessage {
  std::string data;
  bool binary = false;
  bool operator==(const WsMessage&) const = default;
};

// What the server does at one moment: send these messages, then close when
// close_code is set.
struct WsStep {
  std::vector<WsMessage> send;
  std::optional<uint16_t> close_code;
  std::string close_reason;
};

struct WsScript {
  WsStep on_connect;
  // Called for each message the client sends (after logging it).
  std::function<WsStep(const WsMessage&)> on_message;
  bool echo = false;  // send every message back before on_message's step
  HeaderList response_headers;  // extra headers on the 101 answer
  // Asked before an upgrade is accepted: an answer refuses it with that
  // reply (e.g. 401 for a missing token).
  std::function<std::optional<Reply>(const RecordedRequest&)> admit;
  // A label for the connection (e.g. the user it belongs to) that
  // ws_send_to picks connections by.
  std::function<std::string(const RecordedRequest&)> label;
};

struct ReceivedWsMessage {
  std::string path;
  WsMessage message;
};

class TestServer {
 public:
  struct Options {
    bool tls = false;
    int threads = 2;
  };

  TestServer();
  explicit TestServer(Options opts);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  uint16_t port() const;
  bool tls() const;
  // "http://127.0.0.1:PORT" (or https).
  std::string base_url() const;
  // base_url() + path_and_query; path_and_query starts with "/".
  std::string url(std::string_view path_and_query) const;
  // "ws://127.0.0.1:PORT/path" (or wss).
  std::string ws_url(std::string_view path) const;
  // The CA certificate (PEM) that issued the server's certificate; empty
  // without TLS. Lives as long as the server.
  const std::filesystem::path& ca_file() const;

  // Routes: method "*" matches any method. An exact path wins over a prefix,
  // a longer prefix over a shorter one; a later route of the same kind and
  // path replaces the earlier one. Unmatched requests get 404.
  void route(std::string method, std::string path, Reply reply);
  void route(std::string method, std::string path, Handler handler);
  void route_prefix(std::string method, std::string prefix, Reply reply);
  void route_prefix(std::string method, std::string prefix, Handler handler);
  // GET and HEAD of prefix + relative path serve files under dir (Range
  // honoured); paths that climb out of dir answer 404.
  void serve_dir(std::string prefix, std::filesystem::path dir);
  // The shared fixtures folder (tests/fixtures) under prefix.
  void serve_fixtures(std::string prefix = "/fixtures/");
  void clear_routes();

  // A WebSocket endpoint (exact path). Upgrade requests are logged too.
  void websocket(std::string path, WsScript script);
  // Sends a message to every open WebSocket connection on path.
  void ws_send(std::string_view path, WsMessage message);
  // Sends a message to the open connections on path that carry the label.
  void ws_send_to(std::string_view path, std::string_view label, WsMessage message);
  // Closes every open WebSocket connection on path with the code.
  void ws_close(std::string_view path, uint16_t code, std::string reason = {});
  // Drops every open connection on path without a close frame (a dead link).
  void ws_drop(std::string_view path);
  size_t ws_connections(std::string_view path) const;
  bool wait_for_ws_connections(std::string_view path, size_t n, std::chrono::milliseconds timeout) const;
  std::vector<ReceivedWsMessage> ws_received() const;
  bool wait_for_ws_messages(size_t n, std::chrono::milliseconds timeout) const;
  // The codes of the close frames that clients started (not the answers to
  // a close the server sent), in order.
  std::vector<uint16_t> ws_client_close_codes() const;

  // The request log, oldest first.
  std::vector<RecordedRequest> requests() const;
  size_t request_count() const;
  // True when at least n requests have been logged within timeout.
  bool wait_for_requests(size_t n, std::chrono::milliseconds timeout) const;
  void clear_log();
  // Connections accepted so far (keep-alive reuse shows as fewer).
  size_t connection_count() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Path of a file under tests/fixtures.
std::filesystem::path fixture(std::string_view relative);

}  // namespace zevo::test
