#pragma once
// The core's HTTP client (libcurl). Three shared clients with fixed limits:
//   http_client()              connect 10 s, at most 30 s between two pieces
//                              of the answer, no whole-request limit,
//                              redirects followed up to 10;
//   import_http_client()       connect 10 s, whole request 15 s, redirects 10;
//   no_redirect_http_client()  connect 10 s, whole request 12 s, a 3xx answer
//                              is returned as it is.
// None sets a user agent or default headers: call sites add what they need.
// Every client may be used from any thread at once; each request blocks its
// calling thread (run it on the core runtime's blocking threads from async
// code). Traffic to 127.0.0.1, ::1 and localhost never goes through the
// environment's proxy. TLS peers are verified; when ZEVO_TEST_CA_FILE is set
// it names the CA bundle to trust instead of the system's (tests only).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/shared/error.h"

namespace zevo::core {

struct HttpHeader {
  std::string name;
  std::string value;
};

// Header list in wire order; names compare without regard to ASCII case.
class HttpHeaders {
 public:
  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<HttpHeader> init) : items_(init) {}

  void add(std::string name, std::string value) { items_.push_back({std::move(name), std::move(value)}); }
  // Replaces every header of that name with one.
  void set(std::string name, std::string value);
  // The first value of that name, if any.
  std::optional<std::string_view> get(std::string_view name) const;
  std::vector<std::string_view> get_all(std::string_view name) const;
  bool contains(std::string_view name) const { return get(name).has_value(); }

  const std::vector<HttpHeader>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

 private:
  std::vector<HttpHeader> items_;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // Per-request overrides of the client's limits (0 = none for read/total).
  std::optional<std::chrono::milliseconds> read_timeout;
  std::optional<std::chrono::milliseconds> total_timeout;
  // Longest wait from the start until the answer's head has arrived.
  std::optional<std::chrono::milliseconds> head_timeout;
  // A buffered body larger than this fails with kind BodyTooLarge. Streamed
  // bodies have no limit.
  uint64_t max_body_bytes = 256ull << 20;
  // Checked while the request runs; true aborts it (kind Aborted).
  const std::atomic<bool>* cancel = nullptr;
};

// Status line and headers of the final answer (after redirects, if followed).
struct HttpResponseHead {
  int status = 0;
  std::string reason;  // the server's reason phrase; empty for HTTP/2
  HttpHeaders headers;
  std::string url;     // the URL that answered
};

struct HttpResponse : HttpResponseHead {
  std::string body;  // empty for streamed requests
};

struct HttpError {
  enum class Kind {
    Connect,          // DNS, refused connection, connect timeout
    Tls,              // handshake or certificate check failed
    HeadTimeout,      // head_timeout passed before the head arrived
    ReadTimeout,      // no data for longer than the read limit
    TotalTimeout,     // the whole-request limit passed
    TooManyRedirects,
    Aborted,          // a callback returned false, or the cancel flag was set
    BodyTooLarge,
    Protocol,         // a malformed answer, a connection dropped mid-answer
    InvalidRequest,   // bad URL, unsupported scheme, bad header
    Other,
  };
  Kind kind = Kind::Other;
  std::string text;                 // display text, starts like "error sending request for url (...)"
  std::vector<std::string> causes;  // libcurl's own detail, outermost first
  bool head_received = false;       // true when it failed while reading the body

  bool is_timeout() const {
    return kind == Kind::HeadTimeout || kind == Kind::ReadTimeout || kind == Kind::TotalTimeout;
  }
};

template <class T>
using HttpResult = std::expected<T, HttpError>;

// A failure of the HTTP client as the core's error: its text and its causes.
BoxedError error_from_http(const HttpError& e);

// "404 Not Found"; a code without a standard phrase gives "599 <unknown status code>".
std::string http_status_text(int status);
// The standard reason phrase, or empty.
std::string_view standard_reason_phrase(int status);

// Streamed answer: on_head gets the final head before any body byte (also for
// an empty body); on_chunk gets each piece of the body as it arrives. Either
// returning false aborts the request (kind Aborted). Both run on the calling
// thread.
struct HttpBodySink {
  std::function<bool(const HttpResponseHead&)> on_head;
  std::function<bool(std::string_view)> on_chunk;
};

struct HttpLimits {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds read{0};   // 0 = no limit between two pieces
  std::chrono::milliseconds total{0};  // 0 = no whole-request limit
  int max_redirects = 10;              // 0 = never follow
  std::optional<std::string> ca_file;  // trusted CA bundle; default the system's

  static HttpLimits standard();     // "http client"
  static HttpLimits import();       // "import http client"
  static HttpLimits no_redirect();  // "no-redirect http client"
};

class HttpClient {
 public:
  // libcurl is opened by the first request of any client; while it cannot
  // be, every request fails (kind Other) saying why, beginning with `name`.
  HttpClient(std::string name, HttpLimits limits);
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;

  const std::string& name() const { return name_; }
  const HttpLimits& limits() const { return limits_; }

  // Sends the request and reads the whole body. Any status is an answer, not
  // an error: callers check head.status.
  HttpResult<HttpResponse> send(const HttpRequest& req) const;
  // Sends the request and hands the body to `sink` piece by piece; the
  // returned answer has an empty body.
  HttpResult<HttpResponse> send(const HttpRequest& req, const HttpBodySink& sink) const;

  // Shorthands for a GET with optional headers.
  HttpResult<HttpResponse> get(std::string url, HttpHeaders headers = {}) const;

 private:
  HttpResult<HttpResponse> send_impl(const HttpRequest& req, const HttpBodySink* sink) const;

  struct Pool;
  std::string name_;
  HttpLimits limits_;
  std::unique_ptr<Pool> pool_;  // reusable curl multi handles (connection caches)
};

// The shared clients, built on first use and never destroyed. A client that
// could not be built throws (its name first) on this and every later call.
const HttpClient& http_client();
const HttpClient& import_http_client();
const HttpClient& no_redirect_http_client();

}  // namespace zevo::core
