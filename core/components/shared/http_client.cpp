/*
 * Sends HTTP requests through a libcurl opened at run time, blocking the calling thread until the
 * answer or a failure is complete. HttpClient::send_impl checks the request, sets up one easy
 * handle, drives it on a multi handle borrowed from the client's pool, and enforces time limits
 * and cancellation itself between polls. libcurl hands headers and body to Transfer's callbacks,
 * which fill the response or feed the caller's sink and record why they stopped a transfer.
 * Failures come back as HttpError values. The shared clients at the end differ in their limits and
 * are built on first use.
 */
#include "core/components/shared/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/components/shared/text_helpers.h"

namespace zevo::core {

namespace {

using Clock = std::chrono::steady_clock;

// Only the back loses CR and LF, because libcurl passes each header line with its line ending
// still on it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The URL as error texts show it: no user info, no query, no fragment (a
// query may carry a token).
std::string url_for_display(std::string_view url) {
  size_t cut = url.find_first_of("?#");
  if (cut != std::string_view::npos) url = url.substr(0, cut);
  std::string out(url);
  size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    size_t host = scheme + 3;
    size_t end = out.find('/', host);
    size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= host) out.erase(host, at + 1 - host);
  }
  return out;
}

// libcurl is opened by the first request, not with the core: with the TLS,
// SSH, LDAP and Kerberos libraries it brings it was two thirds of the core's
// load (about 15 ms), which the UI's start-up waits for before anything
// else, while the first request (the local music service's probe, in the
// background once the library is open) comes once the UI goes on beside it.
struct CurlLibrary {
  // decltype takes the signatures from curl's header without referring to the functions, so calls
  // are type-checked while the addresses come from dlsym.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_setopt) multi_setopt = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The library, opened and initialised once; its failure (no libcurl, a
// missing function, a failed global init) is thrown again on every call.
const CurlLibrary& curl() {
  static std::once_flag once;
  static CurlLibrary lib;
  static std::string& failure = *new std::string;  // never destroyed: read by requests at exit
  std::call_once(once, [] {
    void* handle = dlopen(ZEVO_CURL_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      failure = fmt::format("cannot open {}: {}", ZEVO_CURL_SONAME, why ? why : "unknown");
      return;
    }
    // The functions are gathered in a local copy. lib is assigned only after everything has
    // succeeded, so a half-filled table is never seen by callers.
    CurlLibrary l;
    bool complete = true;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
      // Only the first missing name is kept as the failure text; the later lookups still run but
      // do not overwrite it.
      if (!fn && complete) {
        complete = false;
        failure = fmt::format("{} has no {}", ZEVO_CURL_SONAME, name);
      }
    };
    bind(l.global_init, "curl_global_init");
    bind(l.easy_init, "curl_easy_init");
    bind(l.easy_cleanup, "curl_easy_cleanup");
    bind(l.easy_setopt, "curl_easy_setopt");
    bind(l.easy_getinfo, "curl_easy_getinfo");
    bind(l.easy_strerror, "curl_easy_strerror");
    bind(l.multi_init, "curl_multi_init");
    bind(l.multi_cleanup, "curl_multi_cleanup");
    bind(l.multi_setopt, "curl_multi_setopt");
    bind(l.multi_add_handle, "curl_multi_add_handle");
    bind(l.multi_remove_handle, "curl_multi_remove_handle");
    bind(l.multi_perform, "curl_multi_perform");
    bind(l.multi_poll, "curl_multi_poll");
    bind(l.multi_info_read, "curl_multi_info_read");
    bind(l.multi_strerror, "curl_multi_strerror");
    bind(l.slist_append, "curl_slist_append");
    bind(l.slist_free_all, "curl_slist_free_all");
    if (!complete) return;  // kept open: it may be loaded for others too
    // OpenSSL's clean-up at exit, which its initialisation registers, frees
    // the locks and tables that requests still running on the core's threads
    // (never joined) use: an exit that came while a thread was inside this
    // opening crashed in it. Left out, what OpenSSL holds goes with the
    // process. A libcurl built on another TLS library has no such function.
    if (auto init_crypto = reinterpret_cast<decltype(&OPENSSL_init_crypto)>(
            dlsym(handle, "OPENSSL_init_crypto")))
      init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    // Has to come after the OpenSSL call above: global init may initialise OpenSSL itself, and the
    // no-atexit option counts only if it is given at the first initialisation.
    if (const CURLcode rc = l.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
      failure = std::string("curl_global_init: ") + l.easy_strerror(rc);
      return;
    }
    lib = l;
  });
  // A null easy_init means the opening failed, because lib is left untouched on each failing path.
  // call_once has finished by now, so lib and failure can be read without a lock.
  if (!lib.easy_init) throw std::runtime_error(failure);
  return lib;
}

// curl() can throw, yet the deleters are noexcept: a handle or list to free exists only if the
// library was opened successfully, and from then on curl() just returns the table.
struct EasyDeleter {
  void operator()(CURL* h) const noexcept { curl().easy_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
  void operator()(CURLM* h) const noexcept { curl().multi_cleanup(h); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* l) const noexcept { curl().slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// A CR or LF in a name or value would start a new line in the request head. NUL counts as well,
// because the strings go to libcurl as C strings and would be cut off there.
bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos; }

// The state of one transfer, touched only on the calling thread.
struct Transfer {
  // Borrowed, like sink: both must stay alive until the transfer ends, which send_impl ensures by
  // not returning earlier.
  const HttpRequest* req = nullptr;
  const HttpBodySink* sink = nullptr;  // null: buffer the body
  HttpResponse resp;
  bool head_delivered = false;
  // Set by the first status line, even that of a redirect or an interim answer; it ends the head
  // limit in send_impl.
  bool status_seen = false;
  // Moved forward by each header line and body chunk; the read limit is measured from here, so it
  // bounds silence, not the length of the transfer.
  Clock::time_point last_activity;
  // libcurl reports a callback's refusal only as a write error, so the real reason is kept here
  // and send_impl looks at it before libcurl's result.
  std::optional<HttpError::Kind> abort_kind;  // why a callback stopped the transfer
  uint64_t body_bytes = 0;
  CURL* easy = nullptr;

  // Completes the status and final URL and shows the head to the sink, once per transfer. It runs
  // at the first body chunk, or from send_impl when there was no body. Waiting until then means
  // that the headers of earlier redirect hops have already been dropped. Returns false when the
  // sink declines the answer.
  bool deliver_head() {
    if (head_delivered) return true;
    head_delivered = true;
    long code = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    resp.status = static_cast<int>(code);
    char* eff = nullptr;
    if (curl().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) resp.url = eff;
    if (sink && sink->on_head && !sink->on_head(resp)) {
      abort_kind = HttpError::Kind::Aborted;
      return false;
    }
    return true;
  }

  // A static function, since libcurl takes a plain function pointer; self is the Transfer set as
  // CURLOPT_HEADERDATA. Returning any number other than len would make libcurl fail the transfer.
  static size_t on_header(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t len = size * n;
    t->last_activity = Clock::now();
    std::string_view line(data, len);
    if (line.starts_with("HTTP/")) {
      // A new answer (a redirect hop or an interim 1xx): start over.
      t->resp.headers.clear();
      t->resp.reason.clear();
      t->status_seen = true;
      std::string_view rest = trim(line);
      size_t sp = rest.find(' ');
      if (sp != std::string_view::npos) {
        rest = rest.substr(sp + 1);
        size_t sp2 = rest.find(' ');
        // "HTTP/1.1 404 Not Found" is cut to "404 Not Found" and then to "Not Found". "HTTP/2 200"
        // has no second space, so its reason stays empty.
        t->resp.reason = sp2 == std::string_view::npos ? "" : std::string(trim(rest.substr(sp2 + 1)));
      }
      return len;
    }
    // The blank line that ends a head has no colon and is skipped here.
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
      t->resp.headers.add(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
    return len;
  }

  // Takes one chunk of body. Each refusal sets abort_kind before returning 0, which makes libcurl
  // end the transfer.
  static size_t on_body(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t len = size * n;
    t->last_activity = Clock::now();
    if (!t->deliver_head()) return 0;
    if (t->req->cancel && t->req->cancel->load()) {
      t->abort_kind = HttpError::Kind::Aborted;
      return 0;
    }
    t->body_bytes += len;
    // A sink gets the chunk as a view valid only during the call; nothing is buffered, and
    // max_body_bytes does not apply.
    if (t->sink) {
      if (t->sink->on_chunk && !t->sink->on_chunk(std::string_view(data, len))) {
        t->abort_kind = HttpError::Kind::Aborted;
        return 0;
      }
      return len;
    }
    // Tested before the append, so the buffer never grows past the limit: with a limit of 10 and 8
    // bytes held, a chunk of 4 makes the count 12 and stops the transfer with 8 still buffered.
    if (t->body_bytes > t->req->max_body_bytes) {
      t->abort_kind = HttpError::Kind::BodyTooLarge;
      return 0;
    }
    t->resp.body.append(data, len);
    return len;
  }
};

// Builds the text from the stage reached: head says whether the answer had begun, which separates
// a failed send from a failed body read. The URL shown is the requested one, even after redirects.
HttpError make_error(HttpError::Kind kind, const HttpRequest& req, bool head, std::string cause) {
  HttpError e;
  e.kind = kind;
  e.head_received = head;
  std::string url = url_for_display(req.url);
  if (kind == HttpError::Kind::TooManyRedirects)
    e.text = fmt::format("error following redirect for url ({})", url);
  else if (head)
    e.text = fmt::format("error reading response body for url ({})", url);
  else
    e.text = fmt::format("error sending request for url ({})", url);
  if (!cause.empty()) e.causes.push_back(std::move(cause));
  return e;
}

// Groups libcurl's result codes into the kinds callers can act on. Refusals by our own callbacks
// do not get this far, because send_impl handles abort_kind first.
HttpError::Kind kind_of(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:  // only the connect limit is left to libcurl
      return HttpError::Kind::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return HttpError::Kind::Tls;
    case CURLE_TOO_MANY_REDIRECTS: return HttpError::Kind::TooManyRedirects;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return HttpError::Kind::InvalidRequest;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpError::Kind::Protocol;
    default: return HttpError::Kind::Other;
  }
}

}  // namespace

void HttpHeaders::set(std::string name, std::string value) {
  // The erase must come before the add: name is moved away there, and the new entry would
  // otherwise be removed too. A replaced header therefore moves to the end of the list.
  std::erase_if(items_, [&](const HttpHeader& h) { return ascii_iequals(h.name, name); });
  add(std::move(name), std::move(value));
}

// Returns the first match. The view points into items_, so it is valid only while these headers
// exist and are not changed.
std::optional<std::string_view> HttpHeaders::get(std::string_view name) const {
  for (const auto& h : items_)
    if (ascii_iequals(h.name, name)) return std::string_view(h.value);
  return std::nullopt;
}

// For headers that may be repeated, such as Set-Cookie: the values come in the order they were
// added, or as an empty list. The views have the same lifetime as in get.
std::vector<std::string_view> HttpHeaders::get_all(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& h : items_)
    if (ascii_iequals(h.name, name)) out.emplace_back(h.value);
  return out;
}

// Keeps the text and causes but drops kind and head_received, so decisions that depend on those
// must be made before converting.
BoxedError error_from_http(const HttpError& e) { return error_with_causes(e.text, e.causes); }

// An empty result means the code is not in the table; http_status_text relies on that to choose
// its placeholder.
std::string_view standard_reason_phrase(int s) {
  switch (s) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return {};
  }
}

std::string http_status_text(int status) {
  auto phrase = standard_reason_phrase(status);
  return fmt::format("{} {}", status, phrase.empty() ? std::string_view("<unknown status code>") : phrase);
}

HttpLimits HttpLimits::standard() {
  HttpLimits l;
  // Only silence is limited here, so a long download may go on as long as bytes arrive at least
  // every 30 seconds.
  l.read = std::chrono::seconds(30);
  return l;
}

HttpLimits HttpLimits::import() {
  HttpLimits l;
  // Caps the whole exchange, body included, at 15 seconds, however steadily bytes arrive.
  l.total = std::chrono::seconds(15);
  return l;
}

HttpLimits HttpLimits::no_redirect() {
  HttpLimits l;
  l.total = std::chrono::seconds(12);
  // With 0, send_impl leaves redirect following off, so a 3xx answer comes back as an ordinary
  // response with its Location header.
  l.max_redirects = 0;
  return l;
}

// Idle multi handles, each with its own connection cache. A request takes
// one (or makes one) and gives it back, so kept-alive connections are reused
// by later requests of the same client. Guarded by `mutex`.
struct HttpClient::Pool {
  // Limits the handles kept, not the requests running at once: a ninth concurrent request makes
  // its own handle. With 8 connections cached per handle, a client keeps at most 64 idle
  // connections.
  static constexpr size_t kMaxIdle = 8;
  std::mutex mutex;
  std::vector<Multi> idle;

  // Removes the handle from the list, so no two requests share one at a time. A new one is made
  // outside the lock; the result is null if libcurl cannot create it, which the caller has to
  // check.
  Multi take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        Multi m = std::move(idle.back());
        idle.pop_back();
        return m;
      }
    }
    Multi m(curl().multi_init());
    if (m) curl().multi_setopt(m.get(), CURLMOPT_MAXCONNECTS, 8L);
    return m;
  }
  void give_back(Multi m) {
    std::lock_guard lock(mutex);
    // When the pool is full the handle is not stored, and its destruction closes the connections
    // it cached.
    if (idle.size() < kMaxIdle) idle.push_back(std::move(m));
  }
};

HttpClient::HttpClient(std::string name, HttpLimits limits)
    : name_(std::move(name)), limits_(std::move(limits)), pool_(std::make_unique<Pool>()) {}

HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

HttpResult<HttpResponse> HttpClient::get(std::string url, HttpHeaders headers) const {
  HttpRequest req;
  req.url = std::move(url);
  req.headers = std::move(headers);
  return send(req);
}

HttpResult<HttpResponse> HttpClient::send(const HttpRequest& req) const {
  return send_impl(req, nullptr);
}

// The sink is used by address and only during this call. The returned response then carries
// status, headers and URL, with an empty body.
HttpResult<HttpResponse> HttpClient::send(const HttpRequest& req, const HttpBodySink& sink) const {
  return send_impl(req, &sink);
}

// Runs one request from start to end on the calling thread. Concurrent calls on one client are
// possible because each has its own Transfer, easy handle and multi handle, and the pool they
// share is locked.
HttpResult<HttpResponse> HttpClient::send_impl(const HttpRequest& req, const HttpBodySink* sink) const {
  using HK = HttpError::Kind;
  Transfer t;
  t.req = &req;
  t.sink = sink;

  // Checked before libcurl is touched. A colon in a name would shift the border between name and
  // value in the "Name: value" line built below.
  for (const auto& h : req.headers)
    if (h.name.empty() || has_line_break(h.name) || has_line_break(h.value) || h.name.find(':') != std::string::npos)
      return std::unexpected(make_error(HK::InvalidRequest, req, false, "invalid header: " + h.name));
  if (has_line_break(req.method) || req.method.empty())
    return std::unexpected(make_error(HK::InvalidRequest, req, false, "invalid method"));

  // Opens the library here, so that a failure becomes an HttpError instead of an exception; the
  // later curl() calls in this function then cannot throw.
  try {
    (void)curl();
  } catch (const std::exception& e) {
    return std::unexpected(make_error(HK::Other, req, false, name_ + ": " + e.what()));
  }
  Easy easy(curl().easy_init());
  Multi multi = pool_->take();
  if (!easy || !multi) return std::unexpected(make_error(HK::Other, req, false, "libcurl could not start a transfer"));
  t.easy = easy.get();
  CURL* e = easy.get();

  char errbuf[CURL_ERROR_SIZE] = {};
  curl().easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  curl().easy_setopt(e, CURLOPT_URL, req.url.c_str());
  // Outside addresses must not reach file://, smb:// and the like.
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which is needed in a process with several
  // threads.
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Setting the list replaces the environment's no_proxy: keep its hosts too.
  std::string no_proxy = "127.0.0.1,localhost,::1";
  const char* env_no_proxy = std::getenv("no_proxy");
  if (!env_no_proxy || !*env_no_proxy) env_no_proxy = std::getenv("NO_PROXY");
  if (env_no_proxy && *env_no_proxy) no_proxy += std::string(",") + env_no_proxy;
  curl().easy_setopt(e, CURLOPT_NOPROXY, no_proxy.c_str());
  // Idle connections are kept for 90 s at most.
  curl().easy_setopt(e, CURLOPT_MAXAGE_CONN, 90L);
  curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
  if (limits_.max_redirects > 0) {
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl().easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(limits_.max_redirects));
  }
  // A CA file set in the client's limits takes precedence over the environment's; with neither,
  // libcurl keeps its default.
  const char* env_ca = std::getenv("ZEVO_TEST_CA_FILE");
  if (limits_.ca_file)
    curl().easy_setopt(e, CURLOPT_CAINFO, limits_.ca_file->c_str());
  else if (env_ca && *env_ca)
    curl().easy_setopt(e, CURLOPT_CAINFO, env_ca);

  if (req.method == "GET") {
    curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (req.method == "HEAD") {
    // NOBODY rather than a custom method: with only the method name changed, libcurl would wait
    // for a body that a HEAD answer does not have.
    curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (req.method == "POST") {
    curl().easy_setopt(e, CURLOPT_POST, 1L);
  } else {
    curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }
  // A POST enters even with an empty body, so that it is sent with length 0 rather than having
  // libcurl ask a read callback for data. For other methods POSTFIELDS supplies the body, while
  // CUSTOMREQUEST set above keeps the method name.
  if (req.method != "GET" && req.method != "HEAD" && (!req.body.empty() || req.method == "POST")) {
    // The explicit size lets the body contain NUL bytes. POSTFIELDS does not copy the data, so
    // req.body must stay unchanged until the transfer ends.
    curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    curl().easy_setopt(e, CURLOPT_POSTFIELDS, req.body.data());
  }

  Slist headers;
  auto append = [&](const std::string& line) {
    curl_slist* next = curl().slist_append(headers.get(), line.c_str());
    // Appending to a non-empty list returns the same head, so the old pointer is released first; a
    // plain reset would free the list that was just extended.
    if (next) {
      (void)headers.release();
      headers.reset(next);
    }
  };
  // An empty value needs the form "Name;", because libcurl reads "Name:" as an order to leave that
  // header out. The "Expect:" line below uses exactly that.
  for (const auto& h : req.headers) append(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
  // libcurl would otherwise wait for a 100 Continue before sending a large body.
  if (!req.headers.contains("Expect")) append("Expect:");
  curl().easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

  curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);

  // A limit in the request replaces the client's for this call. A value of 0 or less switches a
  // limit off, which is the default for the head limit.
  const auto read_limit = req.read_timeout.value_or(limits_.read);
  const auto total_limit = req.total_timeout.value_or(limits_.total);
  const auto head_limit = req.head_timeout.value_or(std::chrono::milliseconds(0));

  const auto start = Clock::now();
  t.last_activity = start;
  CURLMcode mc = curl().multi_add_handle(multi.get(), e);
  if (mc != CURLM_OK)
    return std::unexpected(make_error(HK::Other, req, false, curl().multi_strerror(mc)));

  std::optional<CURLcode> result;
  // Each round lets libcurl work, looks for the end, checks cancellation and limits, then sleeps
  // until there is socket activity or the next deadline. A finished transfer is noticed before the
  // limits are checked, so an answer that completes just in time is not reported as a timeout.
  while (!result && !t.abort_kind) {
    int running = 0;
    mc = curl().multi_perform(multi.get(), &running);
    if (mc != CURLM_OK) {
      t.abort_kind = HK::Other;
      break;
    }
    int left = 0;
    while (CURLMsg* m = curl().multi_info_read(multi.get(), &left))
      if (m->msg == CURLMSG_DONE && m->easy_handle == e) result = m->data.result;
    if (result || t.abort_kind) break;

    const auto now = Clock::now();
    if (req.cancel && req.cancel->load()) {
      t.abort_kind = HK::Aborted;
      break;
    }
    // Our own limits, in milliseconds: libcurl only keeps the connect limit.
    auto wait = std::chrono::milliseconds(100);
    // Either marks the limit as passed or shortens the sleep to the time left. With a read limit
    // of 30 s and 29.95 s of silence, wait falls from 100 to 50 ms. Rounding up avoids waking just
    // before the deadline and polling again for nothing.
    auto check = [&](std::chrono::milliseconds limit, Clock::time_point from, HK kind) {
      if (limit.count() <= 0) return;
      const auto deadline = from + limit;
      if (now >= deadline) t.abort_kind = kind;
      else wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    };
    check(total_limit, start, HK::TotalTimeout);
    // Applies only until the first status line, and counts from the start of the request, so
    // connecting uses up part of it.
    if (!t.abort_kind && !t.status_seen) check(head_limit, start, HK::HeadTimeout);
    if (!t.abort_kind) check(read_limit, t.last_activity, HK::ReadTimeout);
    if (t.abort_kind) break;
    curl().multi_poll(multi.get(), nullptr, 0, static_cast<int>(std::max<long>(1, wait.count())),
                      nullptr);
  }
  // The easy handle is destroyed when this function returns, so it has to leave the multi handle
  // before another request can take that from the pool. The connection itself stays in the multi
  // handle's cache for reuse.
  curl().multi_remove_handle(multi.get(), e);
  pool_->give_back(std::move(multi));

  const bool head = t.head_delivered || t.status_seen;
  if (t.abort_kind) {
    std::string cause;
    switch (*t.abort_kind) {
      case HK::HeadTimeout:
      case HK::ReadTimeout:
      case HK::TotalTimeout: cause = "operation timed out"; break;
      case HK::Aborted: cause = "request aborted"; break;
      case HK::BodyTooLarge: cause = fmt::format("response body exceeds {} bytes", req.max_body_bytes); break;
      default:
        // Only a failed multi_perform gets here, and the loop stopped right after it, so mc still
        // holds its code.
        cause = curl().multi_strerror(mc);
        break;
    }
    return std::unexpected(make_error(*t.abort_kind, req, head, std::move(cause)));
  }
  if (*result != CURLE_OK) {
    // The error buffer usually has more detail than the general text for the code; it stays empty
    // when libcurl wrote nothing.
    std::string cause =
        errbuf[0] ? std::string(errbuf) : std::string(curl().easy_strerror(*result));
    while (!cause.empty() && cause.back() == '\n') cause.pop_back();
    return std::unexpected(make_error(kind_of(*result), req, head && t.head_delivered, std::move(cause)));
  }
  // An answer without a body never called on_body, so its status and URL are filled in here, and
  // the sink can still decline it. After a body this call does nothing.
  if (!t.deliver_head()) return std::unexpected(make_error(HK::Aborted, req, true, "request aborted"));
  return std::move(t.resp);
}

namespace {

// A shared client: built once on first use, never destroyed; a failed build
// is remembered and thrown again on every later call.
class LazyClient {
 public:
  LazyClient(const char* name, HttpLimits (*limits)()) : name_(name), limits_(limits) {}
  const HttpClient& get() {
    // The catch keeps the exception inside, so call_once counts the attempt as done and a failed
    // build is not repeated.
    std::call_once(once_, [this] {
      try {
        client_ = new HttpClient(name_, limits_());
      } catch (const std::exception& e) {
        failure_ = e.what();
      }
    });
    if (!client_) throw std::runtime_error(failure_.empty() ? std::string(name_) + ": unusable" : failure_);
    return *client_;
  }

 private:
  const char* name_;
  HttpLimits (*limits_)();
  std::once_flag once_;
  HttpClient* client_ = nullptr;
  std::string failure_;
};

}  // namespace

const HttpClient& http_client() {
  // Both the wrapper and its client are allocated and never freed, so threads still sending at
  // process exit do not meet a destroyed client. The returned reference can be kept for good.
  static LazyClient* c = new LazyClient("http client", &HttpLimits::standard);
  return c->get();
}

const HttpClient& import_http_client() {
  static LazyClient* c = new LazyClient("import http client", &HttpLimits::import);
  return c->get();
}

const HttpClient& no_redirect_http_client() {
  static LazyClient* c = new LazyClient("no-redirect http client", &HttpLimits::no_redirect);
  return c->get();
}

}  // namespace zevo::core
