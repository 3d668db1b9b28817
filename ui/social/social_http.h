#pragma once
// The social subsystem's own requests to the service (the notification
// poll and the preferences read, which do not go through the service
// client's cache): the bearer token only on the service's own address, no
// redirect followed, answers bounded. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/net/http_client.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

struct SocialGet {
  std::string baseUrl;  // the service's base URL, no trailing "/"
  std::string path;     // from "/"
  std::optional<std::string> token;
  kit::Duration timeout = std::chrono::seconds(15);
};

struct SocialAnswer {
  int status = 0;
  Json body;  // the JSON object of a 200 answer, else null
};

// The process-wide client of these requests, made at first use.
std::shared_ptr<kit::net::HttpClient> socialHttpClient();

// GET through `http`. A transport failure or the time limit fails with
// ApiException "network"; a 200 whose body is not a JSON object (or nests
// too deeply) fails with "bad_answer"; other statuses come back with a
// null body.
kit::Task<SocialAnswer> socialGet(kit::net::HttpClient& http, SocialGet request);

}  // namespace zevo::ui
