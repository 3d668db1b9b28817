#pragma once
// The one HTTP client of the UI's requests to outside sites (catalogues,
// lyrics sources, the YouTube Music web API). It presents a desktop
// browser's User-Agent, carries no account data, bounds every exchange in
// time and body size, and follows at most 3 redirects itself, each only to
// https (or, when the request itself went to a loopback host, to http on
// loopback: the test servers). Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/net/http_client.h"

namespace zevo::ui {

inline constexpr const char* kBrowserUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 "
    "Safari/537.36";

struct OutsideRequest {
  std::string method = "GET";
  std::string url;
  kit::net::Headers headers;  // User-Agent is added
  std::optional<std::string> body;
  std::string contentType = "application/json";
  kit::Duration timeout =
      std::chrono::milliseconds(3500);  // the whole exchange, redirects included
  std::size_t maxBodyBytes = std::size_t(4) << 20;
};

struct OutsideResponse {
  int status = 0;
  std::string body;
  std::string url;  // after redirects
};

class OutsideHttp {
 public:
  static constexpr int kMaxRedirects = 3;

  OutsideHttp();
  // A client that presents `userAgent` instead (LRCLIB asks clients to name
  // themselves).
  explicit OutsideHttp(std::string userAgent);
  ~OutsideHttp();
  OutsideHttp(const OutsideHttp&) = delete;
  OutsideHttp& operator=(const OutsideHttp&) = delete;

  // Any status is an answer. Throws kit::net::HttpError: the transport's
  // failures, a time limit (timeout), a body past the limit (too_large),
  // and a refused redirect or a fourth one (network).
  kit::Task<OutsideResponse> send(OutsideRequest request);

 private:
  std::string userAgent_;
  std::unique_ptr<kit::net::HttpClient> http_;
};

// The process-wide client, made on first use.
OutsideHttp& outsideHttp();

// Where a redirect from `from` may lead: https anywhere, or http on a
// loopback host when `from` is on a loopback host too.
bool redirectAllowed(const std::string& from, const std::string& to);

}  // namespace zevo::ui
