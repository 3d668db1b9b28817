#pragma once
// The UI's HTTP client: libsoup 3 (soup_library.h) on the main context.
//
// Every connection is routed by the process-wide rule of proxy_routes.h.
// Requests return Tasks that resume on the main context; destroying the
// awaiting chain cancels the request. Thread: main only.

#include <functional>
#include <memory>
#include <string_view>

#include "toolkit/async/task.h"
#include "toolkit/net/http_types.h"

typedef struct _SoupSession SoupSession;

namespace zevo::kit {
template <class Functions>
struct OpenedLibrary;
}  // namespace zevo::kit

namespace zevo::kit::net {

struct SoupFunctions;

struct HttpClientOptions {
  Duration connect_timeout = std::chrono::seconds(10);
  Duration idle_timeout = std::chrono::seconds(90);  // pooled idle connections
  int max_conns_per_host = 6;
  std::string user_agent = "ZevoMusic";
  // libsoup as opened by open_soup_library(); null: the process's, opened by
  // the first exchange of any client. Unavailable, every exchange fails.
  const OpenedLibrary<SoupFunctions>* library = nullptr;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The answer with its whole body. Throws HttpError.
  Task<HttpResponse> send(HttpRequest request);
  // The answer without its body: each piece goes to `sink` as it arrives;
  // a sink returning false stops the exchange (HttpError::cancelled).
  Task<HttpResponse> send_streamed(HttpRequest request, std::function<bool(std::string_view)> sink);
  // As above; `head` sees the status and headers before any piece of the
  // body, and returning false stops the exchange (HttpError::cancelled).
  Task<HttpResponse> send_streamed(HttpRequest request, std::function<bool(const HttpResponse&)> head,
                                   std::function<bool(std::string_view)> sink);

  // Forced close: fails every exchange in progress with HttpError::aborted
  // and drops pooled connections.
  void abort_all();

  const HttpClientOptions& options() const { return options_; }

 private:
  Task<HttpResponse> exchange(HttpRequest request, std::function<bool(const HttpResponse&)> head,
                              std::function<bool(std::string_view)> sink);

  // Throws HttpError when libsoup is unavailable.
  SoupSession* session();

  HttpClientOptions options_;
  std::shared_ptr<const SoupFunctions> soup_;  // set with the session
  SoupSession* session_ = nullptr;
  // Raised by abort_all; shared with exchanges that may outlive the client.
  std::shared_ptr<std::uint64_t> abort_generation_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace zevo::kit::net
