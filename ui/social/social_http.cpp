/*
 * Sends a single bounded GET through an HTTP client the caller passes in, and sorts the outcome
 * into a thrown ApiException, a bare status or a parsed object. One shared client is kept for
 * these requests, while socialGet holds nothing between calls.
 */
#include "ui/social/social_http.h"

#include "toolkit/json/bounded_json.h"
#include "ui/social/notification_prefs.h"

namespace zevo::ui {

std::shared_ptr<kit::net::HttpClient> socialHttpClient() {
  // Held through a pointer that is never deleted, so the client is not destroyed among the other
  // statics at exit.
  static auto* client =
      new std::shared_ptr<kit::net::HttpClient>(std::make_shared<kit::net::HttpClient>());
  return *client;
}

kit::Task<SocialAnswer> socialGet(kit::net::HttpClient& http, SocialGet request) {
  kit::net::HttpRequest req;
  req.method = "GET";
  req.url = request.baseUrl + request.path;
  // An empty token counts as none, so no header with a blank bearer goes out.
  if (request.token && !request.token->empty())
    req.headers.emplace_back("Authorization", "Bearer " + *request.token);
  req.headers.emplace_back("Content-Type", "application/json");
  req.timeout = request.timeout;
  req.follow_redirects = false;
  req.max_body_bytes = kSocialAnswerLimit;
  kit::net::HttpResponse resp;
  try {
    resp = co_await http.send(std::move(req));
  } catch (...) {
    throw ApiException("network", Json{{"detail", classifyNetworkError(std::current_exception())}});
  }
  SocialAnswer answer;
  answer.status = resp.status;
  if (resp.status != 200) co_return answer;
  auto parsed = kit::parse_bounded_json(resp.body, kSocialAnswerLimit, 32);
  if (!parsed || !parsed->is_object()) throw ApiException("bad_answer");
  answer.body = std::move(*parsed);
  co_return answer;
}

}  // namespace zevo::ui
