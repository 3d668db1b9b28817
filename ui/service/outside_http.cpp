/*
 * Sends a request and follows its redirects by hand, one transport request per hop, so that each
 * new address passes redirectAllowed before anything is sent to it. send carries the URL, method
 * and body from hop to hop, while one deadline covers them all. resolveLocation makes a relative
 * Location absolute first, because redirectAllowed needs a scheme and a host.
 */
#include "ui/service/outside_http.h"

#include <glib.h>

#include "toolkit/async/clock.h"
#include "ui/service/outside_hosts.h"
#include "ui/service/service_config.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using kit::net::HttpError;

// A Location header made absolute against the URL it answered.
std::optional<std::string> resolveLocation(const std::string& base, const std::string& location) {
  GError* error = nullptr;
  char* resolved = g_uri_resolve_relative(base.c_str(), location.c_str(), G_URI_FLAGS_NONE, &error);
  if (!resolved) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  std::string out(resolved);
  g_free(resolved);
  return out;
}

bool isRedirect(int status) {
  // Other 3xx codes, such as 304, go back to the caller as plain answers.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

bool redirectAllowed(const std::string& from, const std::string& to) {
  auto target = parseUrlParts(to);
  if (!target) return false;
  if (target->scheme == "https") return true;
  if (target->scheme != "http" || !isLoopbackHost(target->host)) return false;
  // from is the hop just answered, not the first URL: once a chain has left loopback, it cannot
  // return there over http.
  auto origin = parseUrlParts(from);
  return origin && isLoopbackHost(origin->host);
}

OutsideHttp::OutsideHttp() : OutsideHttp(kBrowserUserAgent) {}

OutsideHttp::OutsideHttp(std::string userAgent) : userAgent_(std::move(userAgent)) {
  kit::net::HttpClientOptions o;
  o.user_agent = userAgent_;
  o.max_conns_per_host = 6;
  http_ = std::make_unique<kit::net::HttpClient>(std::move(o));
}

OutsideHttp::~OutsideHttp() = default;

kit::Task<OutsideResponse> OutsideHttp::send(OutsideRequest request) {
  const kit::Duration deadline = kit::clock().now() + request.timeout;
  std::string url = request.url;
  std::string method = request.method;
  std::optional<std::string> body = request.body;
  for (int hop = 0;; ++hop) {
    // With a 3500 ms limit and a first hop that took 1200 ms, the second hop gets 2300 ms.
    const kit::Duration left = deadline - kit::clock().now();
    if (left <= kit::Duration::zero())
      throw HttpError(HttpError::Kind::timeout, "request timed out");
    kit::net::HttpRequest r;
    r.method = method;
    r.url = url;
    r.headers = request.headers;
    r.headers.emplace_back("User-Agent", userAgent_);
    r.body = body;
    r.content_type = request.contentType;
    r.follow_redirects = false;
    r.timeout = left;
    r.max_body_bytes = request.maxBodyBytes;
    kit::net::HttpResponse answer = co_await http_->send(std::move(r));
    if (!isRedirect(answer.status)) {
      co_return OutsideResponse{answer.status, std::move(answer.body), url};
    }
    // Hops 0 to 2 may redirect; a redirect answered at hop 3 would be the fourth and throws.
    if (hop >= kMaxRedirects) throw HttpError(HttpError::Kind::network, "too many redirects");
    auto location = answer.header("Location");
    auto next = location ? resolveLocation(url, *location) : std::nullopt;
    if (!next || !redirectAllowed(url, *next))
      throw HttpError(HttpError::Kind::network, "redirect refused");
    // 307 and 308 fall past this and repeat the same method and body at the new address.
    if (answer.status == 303 ||
        ((answer.status == 301 || answer.status == 302) && method == "POST")) {
      method = "GET";
      body.reset();
    }
    url = *next;
  }
}

OutsideHttp& outsideHttp() {
  static auto* client = new OutsideHttp();  // lives for the process
  return *client;
}

}  // namespace zevo::ui
