#pragma once
// Pictures the user gives the service (a tile cover, later an avatar or a
// banner) go up as the raw body of one request beside ApiClient::request,
// under the same rules: the client and bearer headers to the service's own
// address only, no redirect followed, the answer capped, the token never
// logged, and a 401 signs out only the session that sent the picture.
// Main thread only.

#include <string>
#include <string_view>

#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

class ApiClient;

// An answer body as a JSON object: an empty body is an empty object (ok); a
// JSON object is itself (ok); anything else an empty object, not ok.
struct JsonBody {
  Json object = Json::object();
  bool ok = false;
};
JsonBody parseJsonBody(std::string_view body);

// PUT `path` with `bytes` as the body and no headers but the client's and
// the bearer's (no Content-Type: the service sniffs the picture). The
// answer's JSON object, or ApiException: "network" for a transport failure,
// a time-out (45 s to the answer's head) or a successful answer that is no
// JSON object; the body's "error" (else "http_<status>") for a status of
// 300 or more.
kit::Task<Json> putServiceBytes(ApiClient& api, std::string path, std::string bytes,
                                kit::Duration headTimeout = std::chrono::seconds(45));

}  // namespace zevo::ui
