#pragma once
// Requests, answers and failures of the UI's HTTP client.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/async/clock.h"

namespace zevo::kit::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// First header of that name, ASCII case-insensitive.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

struct ByteRange {
  std::int64_t first = 0;
  std::optional<std::int64_t> last;  // inclusive; none: to the end
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::optional<std::string> body;
  // Of the body; none sends no Content-Type (raw uploads whose peer names
  // exactly the headers it takes).
  std::optional<std::string> content_type = "application/octet-stream";
  bool follow_redirects = true;
  std::optional<ByteRange> range;            // sends "Range: bytes=first-[last]"
  std::optional<Duration> timeout;           // the whole exchange, head and body
  std::optional<Duration> head_timeout;      // until the answer's head
  std::optional<Duration> read_timeout;      // between two pieces of the body
  std::optional<std::size_t> max_body_bytes; // more fails with too_large
};

struct HttpResponse {
  int status = 0;
  std::string reason;
  Headers headers;
  std::string body;  // empty for streamed exchanges
  std::string url;   // after redirects

  std::optional<std::string> header(std::string_view name) const { return find_header(headers, name); }
  std::optional<std::int64_t> content_length() const;
};

class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    invalid_request,  // not an absolute http(s) URL, bad header
    connect,          // could not reach the server (DNS, refused, connect time limit)
    timeout,          // a time limit of the request passed
    network,          // the connection broke or the server spoke nonsense
    too_large,        // more body than max_body_bytes
    cancelled,        // the caller stopped it (a streamed body's sink said stop)
    aborted,          // HttpClient::abort_all closed it
  };
  HttpError(Kind k, const std::string& what) : std::runtime_error(what), kind_(k) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace zevo::kit::net
